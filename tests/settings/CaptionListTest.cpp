// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CaptionList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

using Entries = std::vector<std::string>;

// One row of the table: the raw text given to DecodeCaptions and the entries it must yield, in
// order. An empty list means no entry at all, which is not the same as one empty entry: "" yields
// none, while "," yields one empty text.
struct DecodeCase {
  // A std::string rather than a C string, because one row carries a NUL inside its six bytes;
  // decoding must stop there and drop the ",c" behind it.
  std::string value;
  Entries entries;
};

// A comma ends an entry, so "a," gives one entry, but ",a" gives an empty one first. A closing
// quotation mark ends an entry even without a comma: "ab"cd,e gives three.
TEST(DecodeCaptions, FollowsTheListRules) {
  const DecodeCase cases[] = {
      {"a,", {"a"}},
      {R"("A","B","C","D","E",)", {"A", "B", "C", "D", "E"}},
      {",a", {"", "a"}},
      {",", {""}},
      {"a,,b", {"a", "", "b"}},
      {"a b", {"a", "b"}},
      {"a , b", {"a", "b"}},
      {R"("a b","c,d")", {"a b", "c,d"}},
      {R"("")", {""}},
      {R"("a""b")", {"a\"b"}},
      {R"("""")", {"\""}},
      {R"("ab"cd,e)", {"ab", "cd", "e"}},
      {R"(a"b)", {"a\"b"}},
      {R"("abc)", {"abc"}},
      {R"("a""bc)", {"a\"bc"}},
      {"t,a,b,c,d", {"t", "a", "b", "c", "d"}},
      {"", {}},
      {" \t\r\n\x01 ", {}},
      {"a\tb\x1f"
       "c",
       {"a", "b", "c"}},
      {"one two three four fi ve", {"one", "two", "three", "four", "fi", "ve"}},
      {"  \"a\"  ,  \"b\"  ", {"a", "b"}},
      {"\" a , b \"", {" a , b "}},
      {std::string("a,b\0,c", 6), {"a", "b"}},
      {"\"x\"\"", {"x\""}},
      // Bytes above 127 are never blanks: a CP932 double-byte text stays whole.
      {"\x83\x5c,\x82\xa0\x20\x82\xa2", {"\x83\x5c", "\x82\xa0", "\x82\xa2"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeCaptions(c.value), c.entries) << '[' << c.value << ']';
  }
}

TEST(EncodeCaptions, QuotesAndDoublesQuotationMarks) {
  EXPECT_EQ(EncodeCaptions({"A", "B C", "say \"hi\"", "", "x,y"}),
            R"("A","B C","say ""hi""","","x,y")");
}

TEST(EncodeCaptions, DecodesBackIntoTheFiveTexts) {
  // Texts that would be split, trimmed or lost without quoting. Two samples hold 0x5c, the
  // backslash code, as the second byte of a CP932 character, so it must not act as an escape.
  const CaptionTexts samples[] = {
      {"A", "B C", "say \"hi\"", "", "x,y"},
      {"", "", "", "", ""},
      {"\"", "\"\"", ",", " ", "\t"},
      {" lead", "trail ", "a\"b\"c", "\"start", "end\""},
      {"\x83\x5c\x83\x74\x83\x67", "\x95\x5c", "\x81\x40", "\x82\xa0", "\xff\x80"},
  };
  for (const auto& texts : samples) {
    Entries back = DecodeCaptions(EncodeCaptions(texts));
    EXPECT_EQ(back, Entries(texts.begin(), texts.end()));
  }
}

TEST(DefaultLabelCaptions, IsTheEightyByteDefault) {
  const std::string& value = DefaultLabelCaptions();
  // The five texts take 14+12+16+14+10 = 66 bytes in CP932; ten quotation marks and four commas
  // make 80, so no comma follows the last text.
  EXPECT_EQ(value.size(), 80u);
  EXPECT_EQ(DecodeCaptions(value),
            (Entries{Utf8ToCp932("禁煙カウンター"), Utf8ToCp932("禁煙継続時間"),
                     Utf8ToCp932("吸わなかった煙草"), Utf8ToCp932("浮いたタバコ代"),
                     Utf8ToCp932("延びた寿命")}));
  // "禁煙カウンター" in CP932.
  EXPECT_EQ(value.substr(0, 16), "\"\x8b\xd6\x89\x8c\x83\x4a\x83\x45\x83\x93\x83\x5e\x81\x5b\"");
}

TEST(CaptionCountMessage, NamesTheCount) {
  EXPECT_EQ(CaptionCountMessage(6),
            Utf8ToCp932("読み込まれた「ラベルのキャプション」の個数(6)が正しくありませんでした。"));
}

}  // namespace
}  // namespace zumbrelo
