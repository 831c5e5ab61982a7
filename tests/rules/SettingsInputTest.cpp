// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/SettingsInput.h"

#include <gtest/gtest.h>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

std::string Cp932(const char8_t* utf8) {
  return Utf8ToCp932(reinterpret_cast<const char*>(utf8));
}

std::string LeapMessage(const char* year) {
  return Cp932(u8"入力された年月日が存在しません。") + "\r\n" + Cp932(u8"（") + year +
         Cp932(u8"年は「うるう年」ではありません）");
}
std::string InvalidMessage() {
  return Cp932(u8"入力された年月日のいずれかが正しくありません。");
}
std::string NotInteger(const std::string& text) {
  return "'" + text + "'" + Cp932(u8" は整数ではありません");
}

// A loaded record that differs from everything the dialog stores below.
TSettings Current() {
  TSettings s;
  s.StartTime = 38412.75;
  s.CigsPerDay = 20;
  s.YensPerBox = 280;
  s.LabelCaptions = "\"a\",\"b\",\"c\",\"d\",\"e\"";
  s.HideWindow = false;
  s.BackAfter = 7;
  s.StayOnTop = true;
  s.TaskBarVisualize = false;
  s.TaskBarShowTime = true;
  s.DefaultButton = "Conf";
  s.ClipCapt = 0;
  return s;
}

const CaptionTexts kShown = {"t", "u", "v", "w", "x"};

DialogFields Filled() {
  return SettingsToDialog(Current(), kShown, Cp932(u8"ｸﾘｯﾌﾟ"));
}

DialogFields WithDate(const char* y, const char* m, const char* d, const char* h = "0",
                      const char* n = "0") {
  DialogFields f = Filled();
  f.Year = y;
  f.Month = m;
  f.Day = d;
  f.Hour = h;
  f.Minute = n;
  return f;
}

TEST(SettingsToDialog, FillsEveryControl) {
  TSettings s = Current();
  s.StartTime = 38412.0 + (18 * 3600 + 7 * 60 + 30) / 86400.0;  // 2005-03-01 18:07:30
  s.CigsPerDay = -3;
  s.BackAfter = -2;
  const DialogFields f = SettingsToDialog(s, kShown, Cp932(u8"ｸﾘｯﾌﾟ"));
  EXPECT_EQ(f.Year, "2005");
  EXPECT_EQ(f.Month, "3");
  EXPECT_EQ(f.Day, "1");
  EXPECT_EQ(f.Hour, "18");
  EXPECT_EQ(f.Minute, "7");
  EXPECT_EQ(f.CigPerDay, "-3");
  EXPECT_EQ(f.YenPerBox, "280");
  EXPECT_EQ(f.Captions, kShown);
  EXPECT_EQ(f.ShowAgain, "-2");
  EXPECT_TRUE(f.OnTop);
  EXPECT_FALSE(f.TaskBarVis);
  EXPECT_TRUE(f.TaskBarTime);
  EXPECT_EQ(f.DefButtonIndex, 0);
  EXPECT_EQ(f.ClipCaptIndex, 0);
}

TEST(SettingsToDialog, DefaultButtonAndClipCaptionChoices) {
  for (const char* other : {"conf", "Clip", "", "Conf "}) {
    TSettings s = Current();
    s.DefaultButton = other;
    EXPECT_EQ(SettingsToDialog(s, kShown, Cp932(u8"ｸﾘｯﾌﾟ")).DefButtonIndex, 1) << other;
  }
  EXPECT_EQ(SettingsToDialog(Current(), kShown, Cp932(u8"クリップ")).ClipCaptIndex, 1);
}

TEST(DialogToSettings, DateValidation) {
  const struct {
    const char *y, *m, *d, *h, *n;
    DialogOutcome::Kind kind;
    std::string message;
    TDateTime stored;  // when Stored
  } cases[] = {
      {"2004", "2", "29", "0", "0", DialogOutcome::Stored, "", 38046.0},
      {"2000", "2", "29", "12", "0", DialogOutcome::Stored, "", 36585.5},
      {"2005", "2", "29", "0", "0", DialogOutcome::DateMessage, LeapMessage("2005"), 0},
      {"1900", "2", "29", "0", "0", DialogOutcome::DateMessage, LeapMessage("1900"), 0},
      {"2005", "2", "30", "0", "0", DialogOutcome::DateMessage, InvalidMessage(), 0},
      {"2005", "4", "31", "0", "0", DialogOutcome::DateMessage, InvalidMessage(), 0},
      {"2005", "3", "1", "24", "0", DialogOutcome::DateMessage, InvalidMessage(), 0},
      {"2005", "3", "1", "0", "60", DialogOutcome::DateMessage, InvalidMessage(), 0},
      {"0", "1", "1", "0", "0", DialogOutcome::DateMessage, InvalidMessage(), 0},
      {"10000", "1", "1", "0", "0", DialogOutcome::DateMessage, InvalidMessage(), 0},
      {"-1", "1", "1", "0", "0", DialogOutcome::DateMessage, InvalidMessage(), 0},
      // The low 16 bits: 67536 is 2000, and 65537-02-29 is the 29th of February of year 1.
      {"67536", "1", "1", "0", "0", DialogOutcome::Stored, "", 36526.0},
      {"65537", "2", "29", "0", "0", DialogOutcome::DateMessage, LeapMessage("1"), 0},
      {"2005", " 2", "1", "0", "0", DialogOutcome::Stored, "", 38384.0},
      {"2005", "+2", "1", "0", "0", DialogOutcome::Stored, "", 38384.0},
      {"2005", "02", "1", "0", "0", DialogOutcome::Stored, "", 38384.0},
      {"2005", "$2", "1", "0", "0", DialogOutcome::Stored, "", 38384.0},
      {"2005", "2 ", "1", "0", "0", DialogOutcome::ConversionError, NotInteger("2 "), 0},
      {"2005", "", "1", "0", "0", DialogOutcome::ConversionError, NotInteger(""), 0},
      {"2005", "3", "1", "18", "0", DialogOutcome::Stored, "", 38412.75},
  };
  for (const auto& c : cases) {
    const DialogOutcome out = DialogToSettings(WithDate(c.y, c.m, c.d, c.h, c.n), Current());
    const std::string what = std::string(c.y) + "-" + c.m + "-" + c.d + " " + c.h + ":" + c.n;
    EXPECT_EQ(out.kind, c.kind) << what;
    EXPECT_EQ(out.message, c.message) << what;
    if (c.kind == DialogOutcome::Stored)
      EXPECT_EQ(out.settings.StartTime, c.stored) << what;
    else
      EXPECT_EQ(out.settings, Current()) << what;
  }
}

TEST(DialogToSettings, IntegerConversions) {
  const struct {
    const char *cigs, *yens;
    std::int32_t storedCigs, storedYens;
  } cases[] = {
      {"-5", "300", 0, 300},
      {"15", "$14", 15, 20},
      {"  0x1F", "-2147483648", 31, 0},
      {"2147483647", "xFFFFFFFF", 2147483647, 0},
  };
  for (const auto& c : cases) {
    DialogFields f = Filled();
    f.CigPerDay = c.cigs;
    f.YenPerBox = c.yens;
    const DialogOutcome out = DialogToSettings(f, Current());
    ASSERT_EQ(out.kind, DialogOutcome::Stored) << c.cigs << " " << c.yens;
    EXPECT_EQ(out.settings.CigsPerDay, c.storedCigs) << c.cigs;
    EXPECT_EQ(out.settings.YensPerBox, c.storedYens) << c.yens;
  }
}

// A conversion error stores nothing at all: no start time, no cigarettes per day.
TEST(DialogToSettings, ConversionErrorStoresNothing) {
  const struct {
    const char *cigs, *yens, *bad;
    // clang-format off
  } cases[] = {
      {"", "300", ""},
      {"-5", "abc", "abc"},
      {"2147483648", "300", "2147483648"},
      {"３", "300", "３"},
      {"12", "12.5", "12.5"},
  };
  // clang-format on
  for (const auto& c : cases) {
    DialogFields f = WithDate("2006", "7", "8", "9", "10");
    f.CigPerDay = Cp932(reinterpret_cast<const char8_t*>(c.cigs));
    f.YenPerBox = Cp932(reinterpret_cast<const char8_t*>(c.yens));
    f.OnTop = false;
    const DialogOutcome out = DialogToSettings(f, Current());
    EXPECT_EQ(out.kind, DialogOutcome::ConversionError) << c.bad;
    EXPECT_EQ(out.message, NotInteger(Cp932(reinterpret_cast<const char8_t*>(c.bad))));
    EXPECT_EQ(out.settings, Current()) << c.bad;
  }
}

TEST(DialogToSettings, FirstFailureInFieldOrderWins) {
  DialogFields f = WithDate("2005", "x", "29", "25", "0");
  f.CigPerDay = "bad";
  EXPECT_EQ(DialogToSettings(f, Current()).message, NotInteger("x"));
  f.Month = "2";
  EXPECT_EQ(DialogToSettings(f, Current()).message, LeapMessage("2005"));
  f.Day = "28";
  EXPECT_EQ(DialogToSettings(f, Current()).message, InvalidMessage());
  f.Hour = "23";
  EXPECT_EQ(DialogToSettings(f, Current()).message, NotInteger("bad"));
}

TEST(DialogToSettings, LineBreaksAndNulsInCaptionsBecomeSpaces) {
  DialogFields f = Filled();
  f.Captions = {"a\r\nb", "\n", std::string("c\0d", 3), "e\r", "f"};
  const DialogOutcome out = DialogToSettings(f, Current());
  ASSERT_EQ(out.kind, DialogOutcome::Stored);
  EXPECT_EQ(out.settings.LabelCaptions, "\"a  b\",\" \",\"c d\",\"e \",\"f\"");
}

TEST(ChangedFields, NamesTheFieldOfEveryChangedControl) {
  const DialogFields filled = Filled();
  EXPECT_TRUE(ChangedFields(filled, filled).empty());
  const struct {
    void (*change)(DialogFields&);
    SettingsField field;
  } cases[] = {
      {[](DialogFields& f) { f.Minute = "59"; }, &TSettings::StartTime},
      {[](DialogFields& f) { f.Year = "1999"; }, &TSettings::StartTime},
      {[](DialogFields& f) { f.CigPerDay = "15"; }, &TSettings::CigsPerDay},
      {[](DialogFields& f) { f.YenPerBox = "1"; }, &TSettings::YensPerBox},
      {[](DialogFields& f) { f.Captions[4] = "z"; }, &TSettings::LabelCaptions},
      {[](DialogFields& f) { f.Hide = !f.Hide; }, &TSettings::HideWindow},
      {[](DialogFields& f) { f.ShowAgain = "9"; }, &TSettings::BackAfter},
      {[](DialogFields& f) { f.OnTop = !f.OnTop; }, &TSettings::StayOnTop},
      {[](DialogFields& f) { f.SmallTitle = !f.SmallTitle; }, &TSettings::TitleBarSmall},
      {[](DialogFields& f) { f.TaskBarVis = !f.TaskBarVis; }, &TSettings::TaskBarVisualize},
      {[](DialogFields& f) { f.TaskBarTime = !f.TaskBarTime; }, &TSettings::TaskBarShowTime},
      {[](DialogFields& f) { f.DefButtonIndex = 1 - f.DefButtonIndex; }, &TSettings::DefaultButton},
      {[](DialogFields& f) { f.ClipCaptIndex = 1 - f.ClipCaptIndex; }, &TSettings::ClipCapt},
      {[](DialogFields& f) { f.Clip2ch = !f.Clip2ch; }, &TSettings::CopyToBBS},
      {[](DialogFields& f) { f.CopyAndExit = !f.CopyAndExit; }, &TSettings::ExitProgram},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    DialogFields confirmed = filled;
    cases[i].change(confirmed);
    EXPECT_EQ(ChangedFields(filled, confirmed), std::vector<SettingsField>{cases[i].field});
  }
}

TEST(DialogToSettings, StoresEveryOtherField) {
  DialogFields f = Filled();
  f.Captions = {"T", "\"q\"", "a,b", " ", ""};
  f.Hide = true;
  f.OnTop = false;
  f.SmallTitle = true;
  f.TaskBarVis = true;
  f.TaskBarTime = false;
  f.DefButtonIndex = 1;
  f.ClipCaptIndex = 1;
  f.Clip2ch = true;
  f.CopyAndExit = true;
  const DialogOutcome out = DialogToSettings(f, Current());
  ASSERT_EQ(out.kind, DialogOutcome::Stored);
  const TSettings& s = out.settings;
  EXPECT_EQ(s.StartTime, 38412.75);
  EXPECT_EQ(s.LabelCaptions, R"("T","""q""","a,b"," ","")");
  EXPECT_TRUE(s.HideWindow);
  EXPECT_EQ(s.BackAfter, 7);
  EXPECT_FALSE(s.StayOnTop);
  EXPECT_TRUE(s.TitleBarSmall);
  EXPECT_TRUE(s.TaskBarVisualize);
  EXPECT_FALSE(s.TaskBarShowTime);
  EXPECT_EQ(s.DefaultButton, "Clip");
  EXPECT_EQ(s.ClipCapt, 1);
  EXPECT_TRUE(s.CopyToBBS);
  EXPECT_TRUE(s.ExitProgram);
}

TEST(DialogToSettings, BackAfterDefaultsAndFloor) {
  const struct {
    const char* text;
    std::int32_t stored;
  } cases[] = {{"0", 1}, {"-3", 1}, {"abc", 5}, {"", 5}, {"12", 12}, {"$A", 10}};
  for (const auto& c : cases) {
    DialogFields f = Filled();
    f.ShowAgain = c.text;
    EXPECT_EQ(DialogToSettings(f, Current()).settings.BackAfter, c.stored) << c.text;
  }
}

TEST(DialogToSettings, RadioIndexes) {
  const struct {
    int defIndex, clipIndex;
    const char* defaultButton;
  } cases[] = {{0, 0, "Conf"}, {1, 1, "Clip"}, {-1, -1, "clip"}};
  for (const auto& c : cases) {
    TSettings current = Current();
    current.DefaultButton = "clip";
    DialogFields f = Filled();
    f.DefButtonIndex = c.defIndex;
    f.ClipCaptIndex = c.clipIndex;
    const DialogOutcome out = DialogToSettings(f, current);
    EXPECT_EQ(out.settings.DefaultButton, c.defaultButton);
    EXPECT_EQ(out.settings.ClipCapt, c.clipIndex);
  }
}

TEST(DialogToSettings, StartTimeLosesItsSeconds) {
  TSettings current = Current();
  current.StartTime = 38412.0 + (18 * 3600 + 7 * 60 + 30) / 86400.0;
  const DialogFields f = SettingsToDialog(current, kShown, Cp932(u8"ｸﾘｯﾌﾟ"));
  const DialogOutcome out = DialogToSettings(f, current);
  ASSERT_EQ(out.kind, DialogOutcome::Stored);
  EXPECT_EQ(out.settings.StartTime, 38412.0 + (18 * 60 + 7) / 1440.0);
}

}  // namespace
}  // namespace zumbrelo
