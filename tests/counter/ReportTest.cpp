// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Report.h"

#include <gtest/gtest.h>

#include "base/Cp932.h"
#include "counter/Tick.h"

namespace zumbrelo {
namespace {

// Checks the clipboard report and the padding that aligns its figures. The report takes elapsed
// time, cigarettes and money as numbers from a TickState, and the gained lifetime as three ready
// texts. The strings are CP932, in which a character takes one or two bytes, so padding has to
// count characters. The fixture fills state and texts through CounterTick, as one refresh would.
std::string Cp932(const char8_t* utf8) {
  return Utf8ToCp932(reinterpret_cast<const char*>(utf8));
}

// PadLeft changes the string in place, and the width is a minimum: "1234" stays whole at width 3.
TEST(PadLeft, PadsWithSpacesAndNeverShortens) {
  const struct {
    const char* in;
    std::size_t width;
    const char* out;
  } cases[] = {{"7", 2, " 7"}, {"14", 2, "14"},     {"291", 9, "      291"},
               {"", 3, "   "}, {"1234", 3, "1234"}, {"-18", 2, "-18"}};
  for (const auto& c : cases) {
    std::string s = c.in;
    PadLeft(s, c.width);
    EXPECT_EQ(s, c.out);
  }
}

// The first row has two characters in four bytes, so width 3 still adds one space; counting bytes
// would add none.
TEST(PadLeft, CountsDoubleByteCharactersOnce) {
  const struct {
    const char8_t* in;
    std::size_t width;
    const char8_t* out;
  } cases[] = {
      {u8"１２", 3, u8" １２"},                              // two characters of two bytes each
      {u8"１２", 2, u8"１２"},                               // four bytes, but wide enough
      {u8"日", 2, u8" 日"},     {u8"ｸﾘｯﾌﾟ", 6, u8" ｸﾘｯﾌﾟ"},  // half-width katakana are single bytes
      {u8"1日2", 4, u8" 1日2"}, {u8"延びた寿命", 5, u8"延びた寿命"},
  };
  for (const auto& c : cases) {
    std::string s = Cp932(c.in);
    PadLeft(s, c.width);
    EXPECT_EQ(s, Cp932(c.out)) << reinterpret_cast<const char*>(c.in);
  }
  // A lead byte with nothing after it counts as one character; a trail byte in the ASCII range
  // ("\x82" "A") belongs to its lead byte.
  std::string cut = "7\x82";
  PadLeft(cut, 3);
  EXPECT_EQ(cut, " 7\x82");
  std::string pair =
      "\x82"
      "A";
  PadLeft(pair, 2);
  EXPECT_EQ(pair,
            " \x82"
            "A");
}

// The refresh after 14 days 13:20:45 with 20 cigarettes a day at 280 yen a box.
class ClipboardReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TSettings settings;
    settings.StartTime = 38353.0;  // 2005-01-01 00:00
    settings.CigsPerDay = 20;
    settings.YensPerBox = 280;
    // The tick gives the texts and fills state, and the report needs both from the same refresh.
    // 14 days 13:20:45 is about 14.556 days, which at 20 a day makes 291.12 cigarettes.
    texts = *CounterTick(settings, 38353.0 + 14 + (13 * 3600 + 20 * 60 + 45) / 86400.0, state, '.');
  }
  TickState state;
  CounterTexts texts;
};

// Amounts are cut, not rounded: 4075.70 yen appears as 4075.
TEST_F(ClipboardReportTest, PlainSpaces) {
  EXPECT_EQ(ClipboardReport(state, texts.LifeD, texts.LifeH, texts.LifeN, false),
            Cp932(u8"禁煙時間  0年 0月14日13時間20分\r\n"
                  u8"吸わなかった煙草      291本\r\n"
                  u8"浮いたタバコ代       4075円\r\n"
                  u8"延びた寿命　  1日 2時間41分\r\n"));
}

// Spaces are replaced in pairs from the left. The seven before 4075 become three full-width spaces
// and one plain space, and single spaces stay as they are.
TEST_F(ClipboardReportTest, DoubleSpacesBecomeFullWidthForBulletinBoards) {
  EXPECT_EQ(ClipboardReport(state, texts.LifeD, texts.LifeH, texts.LifeN, true),
            Cp932(u8"禁煙時間　0年 0月14日13時間20分\r\n"
                  u8"吸わなかった煙草　　　291本\r\n"
                  u8"浮いたタバコ代　　　 4075円\r\n"
                  u8"延びた寿命　　1日 2時間41分\r\n"));
}

// Values wider than their column push the line out instead of losing digits, while the short "5"
// is still padded to two places.
TEST(ClipboardReport, WideValuesAreCopiedWhole) {
  TickState state;
  state.Past = {30, 11, 31, 23, 59, 59, 999};
  state.FreeCigs = 1234567890123.9;
  state.FreeYens = -0x1p80;
  const std::string report = ClipboardReport(state, "1000", "-18", "5", false);
  EXPECT_NE(report.find(Utf8ToCp932("禁煙時間 30年11月31日23時間59分\r\n")), std::string::npos);
  EXPECT_NE(report.find(Utf8ToCp932("吸わなかった煙草1234567890123本\r\n")), std::string::npos);
  EXPECT_NE(report.find(Utf8ToCp932("浮いたタバコ代-1208925819614629174706176円\r\n")),
            std::string::npos);
  EXPECT_NE(report.find(Utf8ToCp932("延びた寿命　1000日-18時間 5分\r\n")), std::string::npos);
}

}  // namespace
}  // namespace zumbrelo
