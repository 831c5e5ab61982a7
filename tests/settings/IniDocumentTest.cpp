// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zumbrelo {
namespace {

using Section = IniDocument::Section;
using Sections = std::vector<Section>;

// One row of the parse table. The parsed sections are compared whole with `sections`, so their
// order, the spelling of names and repeated names all count.
struct ParseCase {
  const char* name;
  // A std::string rather than a literal, so a row can carry a NUL. That row gives its length, 15,
  // which reaches through "[B]": a parser that read past the NUL would return a second section.
  std::string bytes;
  Sections sections;
};

TEST(IniDocumentParse, SplitsIntoSectionsAndLines) {
  const ParseCase cases[] = {
      {"empty", "", {}},
      {"CR LF, CR and LF alike", "[A]\r\na=1\rb=2\nc=3", {{"A", {"a=1", "b=2", "c=3"}}}},
      {"LF CR is two line ends", "[A]\n\ra=1\n\r", {{"A", {"a=1"}}}},
      {"empty lines and comments dropped",
       "[A]\r\n\r\n;x=1\r\n  \r\ny=2\r\n",
       {{"A", {"  ", "y=2"}}}},
      {"'#' is no comment", "[A]\n#x=1\n", {{"A", {"#x=1"}}}},
      {"lines before the first header dropped", "x=1\n;c\nfree\n[A]\ny=2\n", {{"A", {"y=2"}}}},
      {"nothing trimmed", "[A]\n X = 300 \n", {{"A", {" X = 300 "}}}},
      {"line without '='", "[A]\njust text\n", {{"A", {"just text"}}}},
      {"header by first and last byte",
       "[A]\n[ B ]\n[]\n[x]y]\n",
       {{"A", {}}, {" B ", {}}, {"", {}}, {"x]y", {}}}},
      {"blank around brackets: no header",
       "[A]\n [Prof]\nk=1\n[Prof] \n",
       {{"A", {" [Prof]", "k=1", "[Prof] "}}}},
      {"lone bracket", "[A]\n[\n]\n", {{"A", {"[", "]"}}}},
      {"repeated sections stay apart",
       "[P]\na=1\n[Q]\n[p]\na=2\n",
       {{"P", {"a=1"}}, {"Q", {}}, {"p", {"a=2"}}}},
      {"NUL ends the text", std::string("[A]\na=1\nb=\0\n[B]\n", 15), {{"A", {"a=1", "b="}}}},
      {"byte-order mark spoils the first header",
       "\xEF\xBB\xBF[A]\na=1\n[B]\nb=2\n",
       {{"B", {"b=2"}}}},
      {"CP932 bytes kept",
       "[\x83\x65]\n\x95\x5c=\x83\x5c\n",
       {{"\x83\x65", {"\x95\x5c=\x83\x5c"}}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IniDocument::Parse(c.bytes).Sections(), c.sections) << c.name;
  }
}

TEST(IniDocumentGet, FindsFirstSectionAndFirstKeyWithoutCase) {
  // Holds near misses on purpose: "x" before "X", "W " with a trailing blank, a second section
  // differing only in case, and a two-byte name whose trail byte 0x41 is ASCII "A". Folding case
  // byte by byte would wrongly match that name with 0x83 0x61.
  const IniDocument doc = IniDocument::Parse(
      "[mainwindow]\r\nx=300\r\nX=400\r\nW =5\r\nq==a\r\nLabel=\" a \" \r\nEmpty=\r\n"
      "noequals\r\n[MainWindow]\r\nY=1\r\n[\x83\x41]\r\nk=v\r\n");
  struct Case {
    const char* section;
    const char* key;
    // nullopt means that no such key was found, while "" is a key present with nothing after its
    // "=".
    std::optional<std::string> value;
  };
  const Case cases[] = {
      {"MainWindow", "X", "300"},
      {"MAINWINDOW", "x", "300"},
      {"MainWindow", "W", std::nullopt},  // the key is "W " there
      {"MainWindow", "W ", "5"},
      {"MainWindow", "q", "=a"},  // value is all after the first "="
      {"MainWindow", "Label", "\" a \" "},
      {"MainWindow", "Empty", ""},
      {"MainWindow", "noequals", std::nullopt},
      {"MainWindow", "Y", std::nullopt},  // a later section of the same name is never read
      {"Prof", "X", std::nullopt},
      {"\x83\x41", "k", "v"},
      {"\x83\x61", "k", std::nullopt},  // a CP932 trail byte is no letter
  };
  for (const auto& c : cases) {
    EXPECT_EQ(doc.Get(c.section, c.key), c.value) << c.section << '/' << c.key;
  }
}

TEST(IniDocumentSet, ReplacesInPlaceOrAppends) {
  IniDocument doc = IniDocument::Parse(
      "[mainwindow]\r\nx=1\r\nX = 300\r\nother\r\n[Prof]\r\nStart=1\r\n[prof]\r\nStart=2\r\n");
  // The first match, "x=1", is replaced where it stands and takes the caller's spelling, "X=7". "X
  // = 300" stays because its key is "X " with the blank.
  doc.Set("MainWindow", "X", "7");
  doc.Set("MainWindow", "Y", "8");
  doc.Set("Prof", "Start", "9");
  doc.Set("Visual", "HideWindow", "1");
  // Finds the "Visual" section that the call before appended, so case alone must not start a
  // second one.
  doc.Set("visual", "BackAfter", "5");
  const Sections expected = {
      {"mainwindow", {"X=7", "X = 300", "other", "Y=8"}},
      {"Prof", {"Start=9"}},
      {"prof", {"Start=2"}},
      {"Visual", {"HideWindow=1", "BackAfter=5"}},
  };
  EXPECT_EQ(doc.Sections(), expected);
}

TEST(IniDocumentSet, RefusesALineBreakInAValue) {
  IniDocument doc = IniDocument::Parse("[Visual]\r\nLabelCaptions=a\r\n");
  const IniDocument before = doc;
  for (const char* value : {"a\r\nb", "a\rb", "a\nb", "\n[Prof]"}) {
    EXPECT_FALSE(doc.Set("Visual", "LabelCaptions", value)) << value;
    // The refusal has to come before the missing section is added, or an empty "New" would make
    // the document differ from `before`.
    EXPECT_FALSE(doc.Set("New", "Key", value)) << value;
    EXPECT_EQ(doc, before);
  }
  EXPECT_TRUE(doc.Set("Visual", "LabelCaptions", "a b"));
}

TEST(IniDocumentWrite, EverySectionFollowedByABlankLine) {
  EXPECT_EQ(IniDocument().Write(), "");
  IniDocument doc = IniDocument::Parse("\n;c\n[A]\na=1\n\n\n[]\n[B]\nx\n");
  // Parsing drops blank lines, so those expected here come from Write alone, one after each
  // section, even the empty one with the empty name.
  EXPECT_EQ(doc.Write(), "[A]\r\na=1\r\n\r\n[]\r\n\r\n[B]\r\nx\r\n\r\n");
  // What it writes parses back into the same document.
  EXPECT_EQ(IniDocument::Parse(doc.Write()), doc);
}

TEST(IniDocumentParse, CopesWithHugeAndOddInput) {
  std::string bytes = "[S]\n" + std::string(5'000'000, 'x') + "\n";
  for (int i = 0; i < 20000; ++i)
    bytes += "[S" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
  // Starts at 1 because a NUL would end the text. Bytes 10 and 13 split the run into three lines,
  // none of which starts with "[" and ends with "]", so the count stays at [S] plus S0 to S19999,
  // 20001.
  for (int b = 1; b < 256; ++b) bytes += static_cast<char>(b);
  const IniDocument doc = IniDocument::Parse(bytes);
  ASSERT_EQ(doc.Sections().size(), 20001u);
  EXPECT_EQ(doc.Sections()[0].Lines[0].size(), 5'000'000u);
  EXPECT_EQ(doc.Get("s19999", "K"), "19999");
  EXPECT_EQ(IniDocument::Parse(doc.Write()), doc);
}

}  // namespace
}  // namespace zumbrelo
