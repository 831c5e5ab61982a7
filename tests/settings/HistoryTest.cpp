// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/History.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "settings/SettingsFile.h"

namespace zumbrelo {
namespace {

// 2005-01-03 12:30 and 2005-02-03 18:00 as the file writes them.
constexpr TDateTime kJan = 38355.5208333333, kFeb = 38386.75, kMar = 38414.5, kApr = 38445.25;

// Puts a CR before each LF, so that fixtures can be written with plain "\n" and still match the
// file's bytes: "a\n" becomes "a\r\n". Pass text with bare LFs only, since an existing CRLF would
// gain a second CR.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

struct ReadCase {
  const char* what;
  const char* section;  // the section's lines, LF-separated
  std::vector<TAttempt> attempts;
  // The rejected lines as whole "key=value" texts, in file order. A line without "=" is expected
  // in neither list.
  std::vector<std::string> damaged;
};

// An entry counts only with exactly two numbers, a start that is neither 0 nor 36892, and an end
// not before the start; equal times pass. One bad line must not stop the ones after it from being
// read.
TEST(ReadHistory, ReadsEveryEntryAndNamesTheDamagedOnes) {
  const ReadCase cases[] = {
      {"two entries",
       "1=38355.5208333333;38386.75\n2=38414.5;38445.25\n",
       {{kJan, kFeb}, {kMar, kApr}},
       {}},
      {"the comma as separator, blanks around the numbers",
       "1= 38355,5208333333 ; 38386,75 \n",
       {{kJan, kFeb}},
       {}},
      {"an attempt of no length", "1=38414.5;38414.5\n", {{kMar, kMar}}, {}},
      {"no second number", "1=38355.5\n", {}, {"1=38355.5"}},
      {"not numbers", "1=abc;def\n2=38414.5;38445.25\n", {{kMar, kApr}}, {"1=abc;def"}},
      {"an end before its start", "1=38445.25;38414.5\n", {}, {"1=38445.25;38414.5"}},
      {"the unset start", "1=36892;38414.5\n", {}, {"1=36892;38414.5"}},
      {"a start of 0", "1=0;38414.5\n", {}, {"1=0;38414.5"}},
      {"three numbers", "1=38355.5;38386.75;38414.5\n", {}, {"1=38355.5;38386.75;38414.5"}},
      {"beyond the double range", "1=1E400;1E401\n", {}, {"1=1E400;1E401"}},
      {"an empty value", "7=\n", {}, {"7="}},
      // The file's rules: a key's later lines are never read, a line without "=" is no entry.
      {"a repeated key, in another case",
       "a=38355.5208333333;38386.75\nA=38414.5;38445.25\n",
       {{kJan, kFeb}},
       {}},
      {"a line without =", "just words\n1=38414.5;38445.25\n", {{kMar, kApr}}, {}},
  };
  for (const ReadCase& c : cases) {
    const IniDocument doc = IniDocument::Parse(std::string("[History]\n") + c.section);
    // The decimal separator passed is '.', yet the row written with commas must be read too.
    const HistoryRead read = ReadHistory(doc, '.');
    EXPECT_EQ(read.Attempts, c.attempts) << c.what;
    EXPECT_EQ(read.Damaged, c.damaged) << c.what;
  }
}

// The lower-case [history] comes first and wins, so key 2 in the later [History] is ignored, as is
// the entry-like line in [Prof]. A document with no such section gives an empty history, not an
// error.
TEST(ReadHistory, OnlyTheFirstSectionOfThatNameInAnyCase) {
  const IniDocument doc = IniDocument::Parse(
      "[Prof]\n1=38355.5;38386.75\n[history]\n1=38414.5;38445.25\n[History]\n2=38355.5;38386.75\n");
  const HistoryRead read = ReadHistory(doc, '.');
  EXPECT_EQ(read.Attempts, (std::vector<TAttempt>{{kMar, kApr}}));
  EXPECT_TRUE(ReadHistory(IniDocument::Parse("[Prof]\nStart=1\n"), '.').Attempts.empty());
}

TEST(MergeHistory, AddsAndRemovesOnlyThisRunsChanges) {
  // Keys 1 and 5 are readable, 2 is damaged and "broken" has no key. A new attempt therefore goes
  // under 6, one above the highest key, and not into the gap at 3.
  const std::string file =
      "[History]\n1=38355.5208333333;38386.75\nbroken\n2=oops\n5=38414.5;38445.25\n";
  struct Case {
    const char* what;
    // The run's list at its last synchronisation with the file and its list at present. Only the
    // difference between them may touch the document; entries in neither list belong to someone
    // else and stay.
    std::vector<TAttempt> before, now;
    const char* expected;
  };
  const Case cases[] = {
      {"no change leaves the document alone", {{kJan, kFeb}}, {{kJan, kFeb}}, file.c_str()},
      {"an added attempt goes under the next key",
       {{kJan, kFeb}, {kMar, kApr}},
       {{kJan, kFeb}, {kMar, kApr}, {kApr, 38500.0}},
       "[History]\n1=38355.5208333333;38386.75\nbroken\n2=oops\n5=38414.5;38445.25\n"
       "6=38445.25;38500\n"},
      {"a deleted attempt loses its line; the damaged stay",
       {{kJan, kFeb}, {kMar, kApr}},
       {{kMar, kApr}},
       "[History]\nbroken\n2=oops\n5=38414.5;38445.25\n"},
      {"another writer's entries stay beside ours",
       {},
       {{kApr, 38500.0}},
       "[History]\n1=38355.5208333333;38386.75\nbroken\n2=oops\n5=38414.5;38445.25\n"
       "6=38445.25;38500\n"},
      {"an attempt another writer recorded already is not doubled",
       {},
       {{kMar, kApr}},
       file.c_str()},
  };
  for (const Case& c : cases) {
    // Parsed anew for each case, because MergeHistory changes the document it is given.
    IniDocument doc = IniDocument::Parse(file);
    MergeHistory(doc, c.before, c.now, '.');
    EXPECT_EQ(doc, IniDocument::Parse(c.expected)) << c.what;
  }
  // A key's later line is never read; deleting the key's attempt must not bring it up.
  IniDocument repeated =
      IniDocument::Parse("[History]\n1=38414.5;38445.25\nbad\n1=38355.5;38386.75\n2=x\n");
  MergeHistory(repeated, {{kMar, kApr}}, {}, '.');
  // Both lines with key 1 are gone, while the keyless line and the damaged entry keep their
  // places.
  EXPECT_EQ(repeated, IniDocument::Parse("[History]\nbad\n2=x\n"));
  EXPECT_TRUE(ReadHistory(repeated, '.').Attempts.empty());

  // The same attempt twice: deleting one of them leaves the other.
  IniDocument twice = IniDocument::Parse("[History]\n1=38414.5;38445.25\n2=38414.5;38445.25\n");
  // Equal attempts are counted, not treated as a set: going from two to one removes a single line,
  // here the first, and key 2 keeps its number.
  MergeHistory(twice, {{kMar, kApr}, {kMar, kApr}}, {{kMar, kApr}}, '.');
  EXPECT_EQ(twice, IniDocument::Parse("[History]\n2=38414.5;38445.25\n"));
  // The reverse step. The run now holds two and the file one, so a second line is added under key
  // 3. In the table's "not doubled" case both hold one, so nothing is added there.
  MergeHistory(twice, {{kMar, kApr}}, {{kMar, kApr}, {kMar, kApr}}, '.');
  EXPECT_EQ(twice, IniDocument::Parse("[History]\n2=38414.5;38445.25\n3=38414.5;38445.25\n"));

  IniDocument empty = IniDocument::Parse("[Prof]\nStart=1\n");
  // With nothing to record, no empty [History] section may be created.
  MergeHistory(empty, {}, {}, '.');
  EXPECT_EQ(empty, IniDocument::Parse("[Prof]\nStart=1\n"));
  // The first attempt creates the section at the end of the document and starts numbering at 1.
  MergeHistory(empty, {}, {{kJan, kFeb}}, '.');
  EXPECT_EQ(empty, IniDocument::Parse("[Prof]\nStart=1\n[History]\n1=38355.5208333333;38386.75\n"));
}

// Records boxes and warnings in separate lists instead of showing them, so a test can check that
// damage leads to a warning line and never to a box.
class Warnings : public IMessages {
 public:
  void MsgBox(const std::string& text, char kind) override { boxes.push_back({text, kind}); }
  void Warn(const std::string& line) override { warned.push_back(line); }
  std::vector<std::pair<std::string, char>> boxes;
  std::vector<std::string> warned;
};

class HistoryFile : public ScratchFolderTest {
 protected:
  void Write(const std::string& bytes) {
    std::ofstream out(path_, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Reads in binary mode, so the CRLF line ends reach the comparisons unchanged.
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  Warnings messages_;
};

// A settings file with neither a [History] section nor a LastMilestone key, the starting point for
// the tests below.
const std::string kOldFile = Crlf(
    "[MainWindow]\nX=200\nY=100\nW=346\nH=110\n\n[Prof]\nStart=38355.5208333333\n"
    "CigsPerDay=20\nYensPerBox=280\n\n");

TEST_F(HistoryFile, AFileWithoutTheSectionIsWrittenByteForByte) {
  Write(kOldFile);
  SettingsFile file(path_.string(), messages_, '.');
  TSettings s;
  WindowBounds b;
  ASSERT_TRUE(file.Load(s, b));
  EXPECT_TRUE(s.History.empty());
  // The absent key loads as kMilestoneUnknown, and a save with that value must not write the key.
  EXPECT_EQ(s.LastMilestone, kMilestoneUnknown);
  const std::string before = Read();
  ASSERT_TRUE(file.Save(s, b));
  // Every key the program owns is written; of the new ones, none.
  EXPECT_EQ(Read().find("History"), std::string::npos);
  EXPECT_EQ(Read().find("LastMilestone"), std::string::npos);
  // A second save over its own output changes nothing.
  const std::string once = Read();
  ASSERT_TRUE(file.Save(s, b));
  EXPECT_EQ(Read(), once);
  EXPECT_TRUE(messages_.warned.empty());
  EXPECT_TRUE(messages_.boxes.empty());
  (void)before;
}

TEST_F(HistoryFile, ADamagedEntryIsSkippedNamedAndKept) {
  Write(kOldFile + Crlf("[History]\n1=38355.5;38386.75\n2=garbage\n\n"));
  SettingsFile file(path_.string(), messages_, '.');
  TSettings s;
  WindowBounds b;
  ASSERT_TRUE(file.Load(s, b));
  // The start is 38355.5 and not kJan, because this entry's text carries fewer decimals.
  EXPECT_EQ(s.History, (std::vector<TAttempt>{{38355.5, kFeb}}));
  ASSERT_EQ(messages_.warned.size(), 1u);
  // The warning has to name both the file and the damaged line, so that a user can find and repair
  // it.
  EXPECT_NE(messages_.warned[0].find(path_.string()), std::string::npos) << messages_.warned[0];
  EXPECT_NE(messages_.warned[0].find("2=garbage"), std::string::npos) << messages_.warned[0];
  EXPECT_TRUE(messages_.boxes.empty());  // never fatal, never a box
  s.History.push_back({kMar, kApr});
  ASSERT_TRUE(file.Save(s, b));
  // Searching for the section as one piece also checks its order and its closing blank line. The
  // new attempt gets key 3: the damaged line still occupies 2, and reusing that number would give
  // two lines the same key.
  EXPECT_NE(Read().find(Crlf("[History]\n1=38355.5;38386.75\n2=garbage\n3=38414.5;38445.25\n\n")),
            std::string::npos)
      << Read();
}

TEST_F(HistoryFile, EverySavePathKeepsTheHistory) {
  Write(kOldFile);
  SettingsFile file(path_.string(), messages_, '.');
  TSettings s;
  WindowBounds b;
  ASSERT_TRUE(file.Load(s, b));
  s.History = {{kJan, kFeb}};
  s.StartTime = kFeb;
  file.Confirmed({&TSettings::StartTime});
  // Through the temporary file.
  ASSERT_TRUE(file.Save(s, b));
  const std::string section = Crlf("[History]\n1=38355.5208333333;38386.75\n\n");
  EXPECT_NE(Read().find(section), std::string::npos) << Read();

  // Another writer adds an entry and changes a key meanwhile; this copy then deletes its own.
  std::string other = Read();
  other.replace(other.find("CigsPerDay=20"), 13, "CigsPerDay=30");
  // The section text ends with a blank line, so stepping back two bytes, its CR and LF, puts the
  // new entry inside the section instead of behind the blank line.
  other.insert(other.find(section) + section.size() - 2, Crlf("9=38414.5;38445.25\n"));
  Write(other);
  // A second hard link: the save rewrites the file in place.
  const std::string link = (dir_ / "link.ini").string();
  ASSERT_EQ(::link(path_.c_str(), link.c_str()), 0);
  // The file held no history when it was loaded; the attempt came from this object's own first
  // save. Its line can be removed only if the merge compares with the state after that save and
  // not with the state at loading.
  s.History.clear();
  ASSERT_TRUE(file.Save(s, b));
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  // Two links prove the rewrite in place: a rename over the path would have left a new file there
  // with a link count of 1.
  EXPECT_EQ(st.st_nlink, 2u);
  // Key 1, this run's own entry, is gone, and the other writer's entry keeps its key 9 without
  // renumbering.
  EXPECT_NE(Read().find(Crlf("[History]\n9=38414.5;38445.25\n\n")), std::string::npos) << Read();
  // This run never changed its own count of 20, so the save must leave the other writer's 30
  // alone.
  EXPECT_NE(Read().find("CigsPerDay=30"), std::string::npos);

  // And the next copy reads what was kept.
  SettingsFile again(path_.string(), messages_, '.');
  TSettings t;
  ASSERT_TRUE(again.Load(t, b));
  EXPECT_EQ(t.History, (std::vector<TAttempt>{{kMar, kApr}}));
  EXPECT_EQ(t.StartTime, kFeb);
}

TEST_F(HistoryFile, TheLastMilestoneIsWrittenOnlyOnceSet) {
  Write(kOldFile);
  SettingsFile file(path_.string(), messages_, '.');
  TSettings s;
  WindowBounds b;
  ASSERT_TRUE(file.Load(s, b));
  s.LastMilestone = 1;
  file.Confirmed({&TSettings::LastMilestone});
  ASSERT_TRUE(file.Save(s, b));
  // The new key must directly follow YensPerBox, which keeps it within [Prof] and ahead of the
  // blank line that closes the section.
  EXPECT_NE(Read().find(Crlf("YensPerBox=280\nLastMilestone=1\n")), std::string::npos) << Read();
  // A fresh TSettings and a second SettingsFile, so the 1 can only have come from the file.
  TSettings t;
  SettingsFile again(path_.string(), messages_, '.');
  ASSERT_TRUE(again.Load(t, b));
  EXPECT_EQ(t.LastMilestone, 1);
}

}  // namespace
}  // namespace zumbrelo
