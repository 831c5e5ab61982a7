// SPDX-License-Identifier: GPL-3.0-or-later
#include "rules/MainWindowRules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

TEST(ClipButtonCaption, HalfWidthFullWidthOrUnchanged) {
  EXPECT_EQ(ClipButtonCaption(0), Utf8ToCp932("ｸﾘｯﾌﾟ"));
  EXPECT_EQ(ClipButtonCaption(1), Utf8ToCp932("クリップ"));
  for (const std::int32_t other : {2, -1, std::numeric_limits<std::int32_t>::min()})
    EXPECT_EQ(ClipButtonCaption(other), std::nullopt) << other;
}

TEST(DefaultMainButton, OnlyExactlyClipChoosesTheClipboardButton) {
  const struct Case {
    const char* value;
    MainButton button;
  } cases[] = {
      {"Clip", MainButton::Clip},   {"Conf", MainButton::GoConf},  {"clip", MainButton::GoConf},
      {"CLIP", MainButton::GoConf}, {"Clip ", MainButton::GoConf}, {"", MainButton::GoConf},
      {"xyz", MainButton::GoConf},
  };
  for (const Case& c : cases) EXPECT_EQ(DefaultMainButton(c.value), c.button) << c.value;
}

TEST(CaptionsFor, FiveCaptionsApplyAnyOtherCountNamesIt) {
  const CaptionsToApply five = CaptionsFor(R"("a","b","c","d","e")");
  ASSERT_TRUE(five.Texts.has_value());
  EXPECT_EQ(*five.Texts, (CaptionTexts{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(five.Message, "");

  const struct Case {
    const char* value;
    const char* message;  // UTF-8
  } refused[] = {
      {R"("w","x","y","z")",
       "読み込まれた「ラベルのキャプション」の個数(4)が正しくありませんでした。"},
      {R"("a","b","c","d","e","f")",
       "読み込まれた「ラベルのキャプション」の個数(6)が正しくありませんでした。"},
      {"", "読み込まれた「ラベルのキャプション」の個数(0)が正しくありませんでした。"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.value);
    const CaptionsToApply out = CaptionsFor(c.value);
    EXPECT_FALSE(out.Texts.has_value());
    EXPECT_EQ(out.Message, Utf8ToCp932(c.message));
  }
}

}  // namespace
}  // namespace zumbrelo
