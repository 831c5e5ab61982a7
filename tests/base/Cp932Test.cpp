// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

TEST(Cp932, EveryAsciiByteIsTheSameCharacterBothWays) {
  std::string ascii;
  for (int c = 0; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
  EXPECT_EQ(Cp932ToUtf8(ascii), ascii);
  EXPECT_EQ(Utf8ToCp932(ascii), ascii);
}

TEST(Cp932, TextsBeyondAsciiAreConverted) {
  struct Case {
    std::string cp932, utf8;
  } const cases[] = {
      {"\x8B\xD6\x89\x8C", "禁煙"},
      {"12\x8B\xD6\\~", "12禁\\~"},  // ASCII around a double-byte character
      {"\xB8", "ｸ"},                 // a half-width katakana is one byte
      {"a\x81\x40z", "a\u3000z"},    // the full-width space
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    EXPECT_EQ(Cp932ToUtf8(c.cp932), c.utf8);
    EXPECT_EQ(Utf8ToCp932(c.utf8), c.cp932);
  }
}

TEST(Cp932, UnconvertibleInputGetsTheReplacement) {
  EXPECT_EQ(Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");     // a lead byte cut off at the end
  EXPECT_EQ(Utf8ToCp932("a\xF0\x9F\x98\x80z"), "a?z");  // no emoji in CP932
}

TEST(Cp932, OnlyWellFormedUtf8IsUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  } const cases[] = {
      {"ASCII", "[Prof]\r\nStart=1\r\n", true},
      {"Japanese", "禁煙", true},
      {"four-byte character", "a\xF0\x9F\x98\x80", true},
      {"Shift-JIS", "\x8B\xD6\x89\x8C", false},
      {"cut sequence at the end", "a\xE7\xA6", false},
      {"overlong slash", "\xC0\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"lone continuation byte", "a\x80", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8(c.bytes), c.utf8);
  }
}

TEST(Cp932, ExactConversionRefusesWhatCp932Lacks) {
  EXPECT_EQ(Utf8ToCp932Exactly("12禁\\~ｸ\u3000"), "12\x8B\xD6\\~\xB8\x81\x40");
  std::size_t at = 99;
  // The snowman has no Shift-JIS form: nothing is put in its place.
  EXPECT_EQ(Utf8ToCp932Exactly("禁煙\u2603x", &at), std::nullopt);
  EXPECT_EQ(at, 6U);
  EXPECT_EQ(Utf8ToCp932Exactly("\xF0\x9F\x98\x80", &at), std::nullopt);
  EXPECT_EQ(at, 0U);
}

}  // namespace
}  // namespace zumbrelo
