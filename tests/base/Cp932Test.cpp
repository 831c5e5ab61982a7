// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zumbrelo
