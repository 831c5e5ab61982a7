// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/Cp932.h"
#include "settings/CaptionList.h"
#include "settings/IniDocument.h"
#include "tests/settings/SaveStepFaults.h"

namespace zumbrelo {
namespace {

namespace fs = std::filesystem;

// The messages as the user reads them, written out here rather than taken from the program's
// own text table.
const std::string kReadFailed = Utf8ToCp932("設定ファイルの読み込みに失敗しました。");
const std::string kSaveFailed = Utf8ToCp932("設定を保存できませんでした。");
// Only the fixed Japanese text is converted here. The path must already be CP932 bytes, so a
// caller with a non-ASCII folder name passes the converted form, while a plain ASCII path is the
// same in both encodings.
std::string CreatedMessage(const std::string& cp932Path) {
  return Utf8ToCp932("設定ファイル ") + cp932Path + Utf8ToCp932(" を作成しました。");
}

// The default file as it reads in UTF-8 with LF line ends.
const char* const kDefaultFileUtf8 =
    R"([Version]
Exe=104

[MainWindow]
X=200
Y=100
W=346
H=110

[Prof]
Start=36892
CigsPerDay=20
YensPerBox=280

[Visual]
LabelCaptions="禁煙カウンター","禁煙継続時間","吸わなかった煙草","浮いたタバコ代","延びた寿命"
HideWindow=0
BackAfter=5
StayOnTop=0
TitleBarSmall=0
TaskBarVisualize=1
TaskBarShowTime=0

[Buttons]
Default=Conf
ClipCapt=0
ClipWidth=-1

[ClipBoard]
CopyToBBS=1
ExitProgram=0

)";

// Puts a CR before every LF, so "a\nb" becomes "a\r\nb". The input must have bare LF line ends,
// because an existing CRLF would come out as CR CR LF.
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// One recorded call of MsgBox: the CP932 text and the kind, which these tests expect to be 'i' for
// the notice of a created file and 'e' for a failure. Equality compares both fields, so whole
// message lists can be checked at once.
struct Message {
  std::string text;
  char kind;
  friend bool operator==(const Message&, const Message&) = default;
};

// Keeps messages in the order they arrive instead of showing them, so a test can check the exact
// list, including that nothing was said. The list only grows, so a test that loads or saves
// several times clears it between steps.
class RecordedMessages : public IMessages {
 public:
  void MsgBox(const std::string& text, char kind) override { shown.push_back({text, kind}); }
  std::vector<Message> shown;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it when a comparison of
// messages fails. The text is turned back into UTF-8, since raw CP932 bytes would be unreadable on
// a UTF-8 terminal.
void PrintTo(const Message& m, std::ostream* os) {
  *os << m.kind << ':' << Cp932ToUtf8(m.text);
}

// A fresh folder per test with the settings file path inside it.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "zumbrelo-settings-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the string's own writable
    // buffer. After it succeeds, tmpl holds the name of the folder that was really created, which
    // is why dir_ is set only afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    // Only the name is set and no file is created, so a test that calls Load without writing
    // anything first sees the first-start case.
    path_ = (dir_ / "Zumbrelo.ini").string();
  }
  // The error_code overloads keep a failed clean-up from throwing out of the teardown.
  void TearDown() override {
    std::error_code ec;
    // Gives the owner full rights on the folder again, because its entries can't be deleted while
    // write or search permission is missing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  void WriteFile(const std::string& bytes) { WriteFileAt(path_, bytes); }
  // Replaces the whole content without any conversion, so CR, LF, NUL and invalid CP932 bytes
  // arrive exactly as given. The file is opened through the path: an existing file keeps its
  // permission bits and a symbolic link is followed. The stream closes on return, so the bytes can
  // be read back at once.
  static void WriteFileAt(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  // Returns the raw bytes. A file that can't be opened gives an empty string and no error, so a
  // comparison with non-empty text also shows that the file is there.
  static std::string ReadFileAt(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string ReadFile() const { return ReadFileAt(path_); }
  // Lists the names directly inside the folder, not those in subfolders. The tests compare the
  // full set after a save, so a temporary file left behind shows up as an extra name.
  std::set<std::string> Entries(const fs::path& dir) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  // Loads `bytes` (when given) with a separator, returning the load's result.
  bool LoadFrom(const std::string& bytes, char separator = '.') {
    WriteFile(bytes);
    // A new object per load forgets what an earlier one had loaded or had confirmed. settings_ and
    // bounds_ are not reset here, so tests that loop over cases clear the record themselves when
    // old values could show through.
    file_ = std::make_unique<SettingsFile>(path_, messages_, separator);
    return file_->Load(settings_, bounds_);
  }

  // Loads whatever already stands at path_. It serves tests that prepared a link or wrote the
  // bytes themselves, and passes a missing file on to Load as it is.
  bool LoadFromExisting(char separator = '.') {
    file_ = std::make_unique<SettingsFile>(path_, messages_, separator);
    return file_->Load(settings_, bounds_);
  }

  fs::path dir_;
  std::string path_;
  RecordedMessages messages_;
  // Reports through messages_, so it must not outlive it. Being declared after messages_, it is
  // destroyed first.
  std::unique_ptr<SettingsFile> file_;
  TSettings settings_;
  WindowBounds bounds_;
};

// Only the part after the last slash is looked at, and it is cut at its last dot: the dot in
// "/opt/app.d" is left alone and "b.tar.gz" loses just ".gz". A leading dot counts as an extension
// too, so ".hidden" becomes ".ini"; std::filesystem's replace_extension would give ".hidden.ini"
// instead. An empty file name, as in "/", simply gets ".ini".
TEST(SettingsPathFor, ReplacesTheFileNamesExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"/opt/zumbrelo/Zumbrelo", "/opt/zumbrelo/Zumbrelo.ini"},
      {"/opt/zumbrelo/Zumbrelo.exe", "/opt/zumbrelo/Zumbrelo.ini"},
      {"/opt/app.d/Zumbrelo", "/opt/app.d/Zumbrelo.ini"},
      {"/opt/app.d/Zumbrelo.bin", "/opt/app.d/Zumbrelo.ini"},
      {"/a/b.tar.gz", "/a/b.tar.ini"},
      {"/a/x.", "/a/x.ini"},
      {"/a/.hidden", "/a/.ini"},
      {"Zumbrelo", "Zumbrelo.ini"},
      {"/", "/.ini"},
  };
  for (const auto& [exe, ini] : cases) EXPECT_EQ(SettingsPathFor(exe), ini) << exe;
}

// Depends on the name of the test binary: it must be settings_tests, with or without an extension.
// Renaming the build target means changing the expected name here as well.
TEST(SettingsPath, IsTheRunningExecutablesIni) {
  const std::string path = SettingsPath();
  EXPECT_EQ(path.front(), '/');
  EXPECT_EQ(fs::path(path).filename(), "settings_tests.ini");
}

TEST(DefaultSettingsText, IsTheFixedFileByteForByte) {
  const std::string& text = DefaultSettingsText();
  // The size counts CP932 bytes with CRLF line ends, not characters, so it catches a change of
  // encoding or of line ends as well as a changed value.
  EXPECT_EQ(text.size(), 420u);
  EXPECT_EQ(text, Utf8ToCp932(Crlf(kDefaultFileUtf8)));
  EXPECT_EQ(text.substr(text.size() - 4), "\r\n\r\n");
  EXPECT_EQ(text.substr(0, 9), "[Version]");
  const IniDocument doc = IniDocument::Parse(text);
  // The stored value includes the quotes and commas of the caption list. Reading the text back
  // must give the same bytes as the built-in default.
  EXPECT_EQ(doc.Get("Visual", "LabelCaptions"), DefaultLabelCaptions());
}

TEST(FileCreatedMessage, NamesThePathInCp932) {
  EXPECT_EQ(FileCreatedMessage("/home/u/Zumbrelo.ini"), CreatedMessage("/home/u/Zumbrelo.ini"));
  // A UTF-8 folder name shows as the same characters in the CP932 message.
  EXPECT_EQ(FileCreatedMessage("/home/\xE7\xA6\x81\xE7\x85\x99/Z.ini"),
            CreatedMessage("/home/\x8b\xd6\x89\x8c/Z.ini"));
}

// Goes through a whole first run on one object: a missing file is created, announced with an 'i'
// message and then read, a second load stays silent, and a save of unchanged values reproduces the
// file.
TEST_F(SettingsFileTest, FirstStartCreatesTheDefaultFileAndReadsIt) {
  SettingsFile file(path_, messages_, '.');
  ASSERT_TRUE(file.Load(settings_, bounds_));
  EXPECT_EQ(ReadFile(), Utf8ToCp932(Crlf(kDefaultFileUtf8)));
  EXPECT_EQ(messages_.shown, (std::vector<Message>{{CreatedMessage(path_), 'i'}}));
  EXPECT_EQ(bounds_, (WindowBounds{200, 100, 346, 110}));

  // The whole record is compared, so fields not set here must still have the defaults of a new
  // TSettings. The two switches NotifyMilestones and ShowInPanel are expected to be on although
  // the default file has no line for either.
  TSettings expected;
  // The Start line of the default file must read as StartUnset, the same value that a missing or
  // ill-formed Start gives.
  expected.StartTime = StartUnset;
  expected.CigsPerDay = 20;
  expected.YensPerBox = 280;
  expected.LabelCaptions = DefaultLabelCaptions();
  expected.BackAfter = 5;
  expected.TaskBarVisualize = true;
  expected.DefaultButton = "Conf";
  expected.CopyToBBS = true;
  expected.NotifyMilestones = true;
  expected.ShowInPanel = true;
  EXPECT_EQ(settings_, expected);

  // The second start finds the file and says nothing.
  messages_.shown.clear();
  ASSERT_TRUE(file.Load(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());

  // Saving the same values over the default file keeps it byte for byte.
  ASSERT_TRUE(file.Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), Utf8ToCp932(Crlf(kDefaultFileUtf8)));
  // The file must be the only entry, so neither the creation nor the save left a temporary file
  // behind.
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
}

TEST_F(SettingsFileTest, OnlyAMainWindowSectionGivesTheMissingKeyDefaults) {
  const std::string original = "[MainWindow]\r\n";
  ASSERT_TRUE(LoadFrom(original));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(ReadFile(), original);  // not rewritten at start-up
  // The default for a missing key need not equal the value in the default file: W falls back to
  // 272 here but is 346 in a newly created file, and CopyToBBS falls back to off although the new
  // file has 1. Making the two agree would change how sparse files read.
  EXPECT_EQ(bounds_, (WindowBounds{200, 100, 272, 110}));
  EXPECT_EQ(settings_.StartTime, StartUnset);
  EXPECT_FALSE(settings_.CopyToBBS);
  EXPECT_TRUE(settings_.TaskBarVisualize);
  EXPECT_EQ(settings_.LabelCaptions, DefaultLabelCaptions());
  EXPECT_EQ(settings_.DefaultButton, "Conf");

  // Has more digits than a save keeps. The value is written with 15 significant digits, five
  // before the separator and ten after it, which gives 38355.5208333333.
  settings_.StartTime = 38355.520833333333;
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  // The save fills up the existing section and then appends the missing ones in a fixed order,
  // each closed by one blank line. [Version] is not among them: it stands in a newly created file
  // but isn't added to one that lacks it.
  EXPECT_EQ(ReadFile(),
            "[MainWindow]\r\nX=200\r\nY=100\r\nW=272\r\nH=110\r\n\r\n"
            "[Prof]\r\nStart=38355.5208333333\r\nCigsPerDay=20\r\nYensPerBox=280\r\n\r\n"
            "[Visual]\r\nLabelCaptions=" +
                DefaultLabelCaptions() +
                "\r\nHideWindow=0\r\n"
                "BackAfter=5\r\nStayOnTop=0\r\nTitleBarSmall=0\r\nTaskBarVisualize=1\r\n"
                "TaskBarShowTime=0\r\n\r\n"
                "[Buttons]\r\nDefault=Conf\r\nClipCapt=0\r\nClipWidth=-1\r\n\r\n"
                "[ClipBoard]\r\nCopyToBBS=0\r\nExitProgram=0\r\n\r\n");
}

struct SwitchCase {
  const char* name;
  std::string notifications;  // the file's own Notifications section, if any
  bool read;                  // the switch as loaded
  bool saved;                 // the switch at the save
  std::string written;        // what the save leaves after the default file's lines
};

// The notification switch is the one key that a file of an earlier version lacks: missing, it
// reads as on and such a file is written back byte for byte; only an off switch, or a key that
// the file already has, is written.
TEST_F(SettingsFileTest, NotificationSwitchIsWrittenOnlyWhenOffOrPresent) {
  const std::string section = "[Notifications]\r\n";
  // The default text ends with a blank line, so the appended lines form a section of their own.
  // The save closes that section with a blank line, which is why the written text has one more
  // CRLF than the input. In the last case $10 is hexadecimal 16, which reads as on, and the key
  // comes back in the program's own spelling.
  const SwitchCase cases[] = {
      {"earlier file, left on", "", true, true, ""},
      {"earlier file, switched off", "", true, false, section + "NotifyMilestones=0\r\n\r\n"},
      {"off, left off", section + "NotifyMilestones=0\r\n", false, false,
       section + "NotifyMilestones=0\r\n\r\n"},
      {"off, switched on", section + "NotifyMilestones=0\r\n", false, true,
       section + "NotifyMilestones=1\r\n\r\n"},
      {"not a Boolean reads as on", section + "NotifyMilestones=yes\r\n", true, true,
       section + "NotifyMilestones=1\r\n\r\n"},
      {"any other integer is on", section + "notifymilestones=$10\r\n", true, false,
       section + "NotifyMilestones=0\r\n\r\n"},
  };
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = TSettings{};
    ASSERT_TRUE(LoadFrom(DefaultSettingsText() + c.notifications));
    EXPECT_EQ(settings_.NotifyMilestones, c.read);
    settings_.NotifyMilestones = c.saved;
    ASSERT_TRUE(file_->Save(settings_, bounds_));
    EXPECT_EQ(ReadFile(), DefaultSettingsText() + c.written);
  }
  // The default text must still lack the switch. If it gained the key, the cases named "earlier
  // file" would no longer start from a file without it.
  EXPECT_EQ(DefaultSettingsText().size(), 420u);
}

// The panel switch follows the same rule inside [Visual]: a file without it reads as on and is
// written back byte for byte; an off switch or a key the file has is written in its section.
TEST_F(SettingsFileTest, PanelSwitchIsWrittenOnlyWhenOffOrPresent) {
  const std::string after = "TaskBarShowTime=0\r\n";
  // Puts a line right after the last key of [Visual] in the default text, and returns the default
  // text unchanged for an empty line. It builds both the input and the expected output, so an
  // empty `written` demands the default file byte for byte.
  const auto with = [&after](const std::string& line) {
    std::string text = DefaultSettingsText();
    text.insert(text.find(after) + after.size(), line);
    return text;
  };
  struct PanelCase {
    const char* name;
    std::string line;  // the file's own line, if any
    bool read, saved;
    std::string written;
  };
  // A key that the save adds goes after the section's last line and before its blank line. That is
  // the place where `with` inserts, so the expected text needs no further line end.
  const PanelCase cases[] = {
      {"earlier file, left on", "", true, true, ""},
      {"earlier file, switched off", "", true, false, "ShowInPanel=0\r\n"},
      {"off, left off", "ShowInPanel=0\r\n", false, false, "ShowInPanel=0\r\n"},
      {"off, switched on", "ShowInPanel=0\r\n", false, true, "ShowInPanel=1\r\n"},
      {"not a Boolean reads as on", "ShowInPanel=on\r\n", true, true, "ShowInPanel=1\r\n"},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = TSettings{};
    ASSERT_TRUE(LoadFrom(with(c.line)));
    EXPECT_EQ(settings_.ShowInPanel, c.read);
    // The other optional switch has no line in these files and must keep reading as on, whatever
    // the panel line says.
    EXPECT_TRUE(settings_.NotifyMilestones);
    settings_.ShowInPanel = c.saved;
    ASSERT_TRUE(file_->Save(settings_, bounds_));
    EXPECT_EQ(ReadFile(), with(c.written));
  }
}

// One hand-written file, the decimal separator handed to SettingsFile, and the checks on the
// loaded record. The checks receive both objects as const, so the `auto&` parameters of the
// lambdas bind to const types.
struct LoadCase {
  const char* name;
  std::string file;
  char separator;
  std::function<void(const TSettings&, const WindowBounds&)> check;
};

TEST_F(SettingsFileTest, HandEditedValuesReadAsTheFormatSays) {
  const LoadCase cases[] = {
      {"lower-case section and key", "[mainwindow]\nx=300\n", '.',
       [](auto&, auto& b) { EXPECT_EQ(b.X, 300); }},
      {"blank before '=' is part of the key", "[MainWindow]\nX = 300\n", '.',
       [](auto&, auto& b) { EXPECT_EQ(b.X, 200); }},
      {"leading spaces skipped", "[MainWindow]\nX= 300\n", '.',
       [](auto&, auto& b) { EXPECT_EQ(b.X, 300); }},
      {"trailing blank ill-formed", "[MainWindow]\nX=300 \n", '.',
       [](auto&, auto& b) { EXPECT_EQ(b.X, 200); }},
      {"hex", "[MainWindow]\nX=0x12C\nY=$12C\nW=$FFFFFFFF\nH=-0x10\n", '.',
       [](auto&, auto& b) {
         EXPECT_EQ(b, (WindowBounds{300, 300, -1, 110}));
       }},
      {"Booleans", "[Visual]\nHideWindow=2\nStayOnTop=-1\nTaskBarVisualize=0\nTitleBarSmall=true\n",
       '.',
       [](auto& s, auto&) {
         EXPECT_TRUE(s.HideWindow);
         EXPECT_TRUE(s.StayOnTop);
         EXPECT_FALSE(s.TaskBarVisualize);
         EXPECT_FALSE(s.TitleBarSmall);
       }},
      {"empty strings are values", "[Buttons]\nDefault=\n[Visual]\nLabelCaptions=\n", '.',
       [](auto& s, auto&) {
         EXPECT_EQ(s.DefaultButton, "");
         EXPECT_EQ(s.LabelCaptions, "");
       }},
      {"no range check",
       "[Prof]\nCigsPerDay=-5\n[Visual]\nBackAfter=0\n[Buttons]\nClipCapt=7\nDefault=xyz\n", '.',
       [](auto& s, auto&) {
         EXPECT_EQ(s.CigsPerDay, -5);
         EXPECT_EQ(s.BackAfter, 0);
         EXPECT_EQ(s.ClipCapt, 7);
         EXPECT_EQ(s.DefaultButton, "xyz");
       }},
      {"comma under a point locale", "[Prof]\nStart=38355,5\n", '.',
       [](auto& s, auto&) { EXPECT_EQ(s.StartTime, 38355.5); }},
      {"comma under a comma locale", "[Prof]\nStart=38355,5\n", ',',
       [](auto& s, auto&) { EXPECT_EQ(s.StartTime, 38355.5); }},
      {"point under a comma locale", "[Prof]\nStart=38355.5\n", ',',
       [](auto& s, auto&) { EXPECT_EQ(s.StartTime, 38355.5); }},
      {"ill-formed Start", "[Prof]\nStart=yesterday\nCigsPerDay=3\n", '.',
       [](auto& s, auto&) {
         EXPECT_EQ(s.StartTime, StartUnset);
         EXPECT_EQ(s.CigsPerDay, 3);
       }},
      {"only the first of two sections",
       "[Prof]\nCigsPerDay=1\n[Prof]\nCigsPerDay=2\nYensPerBox=9\n", '.',
       [](auto& s, auto&) {
         EXPECT_EQ(s.CigsPerDay, 1);
         EXPECT_EQ(s.YensPerBox, 280);
       }},
      {"blank around a header makes it a line", "[Visual]\n [Prof]\nCigsPerDay=1\n[Prof] \n", '.',
       [](auto& s, auto&) { EXPECT_EQ(s.CigsPerDay, 20); }},
      {"byte-order mark", "\xEF\xBB\xBF[MainWindow]\nX=1\n[Prof]\nCigsPerDay=4\n", '.',
       [](auto& s, auto& b) {
         EXPECT_EQ(b.X, 1);
         EXPECT_EQ(s.CigsPerDay, 4);
       }},
      {"NUL ends the text", std::string("[Prof]\nCigsPerDay=4\0\nYensPerBox=5\n", 32), '.',
       [](auto& s, auto&) {
         EXPECT_EQ(s.CigsPerDay, 4);
         EXPECT_EQ(s.YensPerBox, 280);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = {};
    messages_.shown.clear();
    ASSERT_TRUE(LoadFrom(c.file, c.separator));
    EXPECT_TRUE(messages_.shown.empty());
    c.check(settings_, bounds_);
  }
}

TEST_F(SettingsFileTest, SaveKeepsWhatTheProgramDoesNotOwnInItsPlace) {
  // Mixes lines the program owns with lines it must leave alone: "X = 300" has a blank in its key
  // and so is foreign, " [Prof]" is an ordinary line of [Visual], and the later [prof] repeats a
  // section that was already found.
  const std::string original =
      "; a comment\r\n"
      "stray=before any header\r\n"
      "[mainwindow]\r\n"
      "X = 300\r\n"
      "x=5\r\n"
      "note without equals\r\n"
      "\r\n"
      "[Extra]\r\n"
      "Foo=bar\r\n"
      "#hash=kept\r\n"
      "[Prof]\r\n"
      "Start=38355.5\r\n"
      "[Visual]\r\n"
      "HideWindow=2\r\n"
      " [Prof]\r\n"
      "\x83\x65\x83\x58\x83\x67=\x82\xa0\r\n"
      "[prof]\r\n"
      "Start=1\r\n"
      "[Version]\r\n"
      "Exe=104\r\n";
  ASSERT_TRUE(LoadFrom(original));
  EXPECT_TRUE(settings_.HideWindow);
  bounds_ = {10, 20, 300, 120};
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  // Owned keys are replaced where they stand, so x=5 becomes X=10 between its two neighbours, and
  // HideWindow=2 becomes 1. Missing keys go to the end of their section and missing sections to
  // the end of the file. The repeated [prof] keeps Start=1. The two lines before the first header
  // are not carried over, and the blank line after the first section isn't doubled.
  EXPECT_EQ(ReadFile(),
            "[mainwindow]\r\n"
            "X = 300\r\n"
            "X=10\r\n"
            "note without equals\r\n"
            "Y=20\r\nW=300\r\nH=120\r\n\r\n"
            "[Extra]\r\nFoo=bar\r\n#hash=kept\r\n\r\n"
            "[Prof]\r\nStart=38355.5\r\nCigsPerDay=20\r\nYensPerBox=280\r\n\r\n"
            "[Visual]\r\nHideWindow=1\r\n [Prof]\r\n\x83\x65\x83\x58\x83\x67=\x82\xa0\r\n"
            "LabelCaptions=" +
                DefaultLabelCaptions() +
                "\r\nBackAfter=5\r\nStayOnTop=0\r\n"
                "TitleBarSmall=0\r\nTaskBarVisualize=1\r\nTaskBarShowTime=0\r\n\r\n"
                "[prof]\r\nStart=1\r\n\r\n"
                "[Version]\r\nExe=104\r\n\r\n"
                "[Buttons]\r\nDefault=Conf\r\nClipCapt=0\r\nClipWidth=-1\r\n\r\n"
                "[ClipBoard]\r\nCopyToBBS=0\r\nExitProgram=0\r\n\r\n");
}

TEST_F(SettingsFileTest, SaveWritesStartWithTheLocalesSeparator) {
  // Start is written with a point although the separator is a comma; both are accepted on reading.
  // The save then writes the comma, even though the value itself was not changed.
  ASSERT_TRUE(LoadFrom("[Prof]\nStart=38355.520833333333\n", ','));
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(IniDocument::Parse(ReadFile()).Get("Prof", "Start"), "38355,5208333333");
  ASSERT_TRUE(file_->Load(settings_, bounds_));
  // The second load sees the value rounded to 15 significant digits, not the longer number of the
  // original text.
  EXPECT_DOUBLE_EQ(settings_.StartTime, 38355.5208333333);
}

// A start value beyond the double range stops the load; the in-memory record is then not the
// user's, so the save at the close must leave the file alone until the dialog confirms values.
TEST_F(SettingsFileTest, FailedReadKeepsTheFileUntilConfirmed) {
  const std::string original =
      "[MainWindow]\r\nX=1\r\nY=2\r\nW=300\r\nH=120\r\n[Prof]\r\nStart=1E400\r\nCigsPerDay=7\r\n"
      "[ClipBoard]\r\nCopyToBBS=1\r\n";
  // These two values are set before the load to show how far it gets. Both keys are read after
  // Start, so they must come out unchanged.
  settings_.CigsPerDay = 99;
  settings_.DefaultButton = "before";
  ASSERT_FALSE(LoadFrom(original));
  EXPECT_EQ(messages_.shown, (std::vector<Message>{{kReadFailed, 'e'}}));
  // The window section is read before Start, so its values arrive although the load fails. Start
  // itself is left at 0, and everything after it keeps what it held, including CopyToBBS, which
  // the file has as 1.
  EXPECT_EQ(bounds_, (WindowBounds{1, 2, 300, 120}));
  EXPECT_EQ(settings_.StartTime, 0.0);
  EXPECT_EQ(settings_.CigsPerDay, 99);
  EXPECT_EQ(settings_.DefaultButton, "before");
  EXPECT_FALSE(settings_.CopyToBBS);
  EXPECT_FALSE(file_->SaveAllowed());

  messages_.shown.clear();
  // Holding back the write counts as success: the result is true and there is no message, so the
  // caller can go on closing.
  EXPECT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(ReadFile(), original);

  // Without arguments, every value in memory counts as the user's. The next save then writes them
  // all, which is why CigsPerDay becomes 99 and the 7 in the file is lost.
  file_->Confirmed();
  settings_.StartTime = 38355.5;
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  const IniDocument saved = IniDocument::Parse(ReadFile());
  EXPECT_EQ(saved.Get("Prof", "Start"), "38355.5");
  EXPECT_EQ(saved.Get("Prof", "CigsPerDay"), "99");
}

// A key read as its default (ill-formed or empty) still holds that default at the close: its line
// is not rewritten, so the damaged file keeps its bytes, bare CR line ends and all.
TEST_F(SettingsFileTest, AfterAFailedLoadKeysReadAsTheirDefaultKeepTheirText) {
  // Uses CR, LF and CRLF line ends side by side and has no line end after the last line. Any
  // rewrite through the parsed document would even these out, so equal bytes prove that nothing
  // was written.
  const std::string original = "[MainWindow]\rX=\nW=wide\r\nH=\n[Prof]\rStart=1E400";
  ASSERT_FALSE(LoadFrom(original));
  EXPECT_EQ(bounds_, (WindowBounds{200, 100, 272, 110}));
  EXPECT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), original);
}

// After a failed load a save writes the keys that were read and the keys the user changed in the
// dialog; every other key keeps its line, and no key or section is added.
TEST_F(SettingsFileTest, AfterAFailedLoadOnlyReadAndChangedKeysAreWritten) {
  const std::string original =
      "[MainWindow]\r\nX=1\r\nY=2\r\nW=300\r\nH=120\r\n[Prof]\r\nStart=1E400\r\nCigsPerDay=7\r\n"
      "YensPerBox=x\r\n[Visual]\r\nLabelCaptions=\"a\",\"b\"\r\n[ClipBoard]\r\nCopyToBBS=1\r\n";
  ASSERT_FALSE(LoadFrom(original));
  settings_.CigsPerDay = 15;
  settings_.YensPerBox = 500;  // changed in memory, but not by the user
  // Confirmed names keys and does not copy their values. HideWindow is changed only on the next
  // line, and the save still writes 1 for it.
  file_->Confirmed({&TSettings::CigsPerDay, &TSettings::HideWindow});
  settings_.HideWindow = true;
  bounds_ = WindowBounds{10, 20, 330, 100};
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  // The window keys were read before the failure and so follow the new bounds. HideWindow gets a
  // new line because the user changed it. Start keeps 1E400, not the 0 held in memory, and
  // YensPerBox keeps its x because 500 was never confirmed.
  EXPECT_EQ(ReadFile(),
            "[MainWindow]\r\nX=10\r\nY=20\r\nW=330\r\nH=100\r\n\r\n"
            "[Prof]\r\nStart=1E400\r\nCigsPerDay=15\r\nYensPerBox=x\r\n\r\n"
            "[Visual]\r\nLabelCaptions=\"a\",\"b\"\r\nHideWindow=1\r\n\r\n"
            "[ClipBoard]\r\nCopyToBBS=1\r\n\r\n");
  EXPECT_EQ(messages_.shown.size(), 1u);  // the read failure only
}

TEST_F(SettingsFileTest, AfterAnUnreadableFileNothingUnchangedIsWritten) {
  // A directory at the path makes the load throw before any key is known. It is then swapped for a
  // regular file, so the saves below meet readable content that this object never loaded.
  fs::create_directory(path_);
  SettingsFile file(path_, messages_, '.');
  EXPECT_THROW(file.Load(settings_, bounds_), SettingsError);
  fs::remove(path_);
  WriteFile("[Prof]\r\nCigsPerDay=7\r\n;note\r\n");
  // No key known: the close leaves the file alone.
  EXPECT_TRUE(file.Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), "[Prof]\r\nCigsPerDay=7\r\n;note\r\n");
  // A changed caption is the one key that a save may write.
  file.Confirmed({&TSettings::LabelCaptions});
  settings_.LabelCaptions = "\"n\"";
  EXPECT_TRUE(file.Save(settings_, bounds_));
  // Once a save does write, the whole document is written out again: the foreign CigsPerDay line
  // stays, the ';' comment line is dropped, and each section is closed by a blank line.
  EXPECT_EQ(ReadFile(), "[Prof]\r\nCigsPerDay=7\r\n\r\n[Visual]\r\nLabelCaptions=\"n\"\r\n\r\n");
}

TEST_F(SettingsFileTest, NoSaveWithoutALoad) {
  WriteFile("[Prof]\r\nCigsPerDay=7\r\n");
  SettingsFile file(path_, messages_, '.');
  // Before any load the values are just those of a new record. The save leaves the file alone and
  // returns true, as it does after a failed load.
  EXPECT_TRUE(file.Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), "[Prof]\r\nCigsPerDay=7\r\n");
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SettingsFileTest, UncreatableFileThrowsAndIsNeverWritten) {
  // A path below a regular file fails for root too.
  WriteFileAt((dir_ / "plain").string(), "x");
  const std::string path = (dir_ / "plain" / "Zumbrelo.ini").string();
  SettingsFile file(path, messages_, '.');
  // Caught by hand and not with EXPECT_THROW, because the text matters too: it must name the path
  // and the system's reason for the failure.
  try {
    file.Load(settings_, bounds_);
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(ENOTDIR)), std::string::npos) << e.what();
  }
  EXPECT_TRUE(messages_.shown.empty());
  // The failure comes before any value is read, so the record must still equal a new one.
  EXPECT_EQ(settings_, TSettings{});
  EXPECT_TRUE(file.Save(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"plain"});
}

TEST_F(SettingsFileTest, DirectoryInPlaceOfTheFileCannotBeLoadedAndIsNeverReplaced) {
  fs::create_directory(path_);
  SettingsFile file(path_, messages_, '.');
  EXPECT_THROW(file.Load(settings_, bounds_), SettingsError);
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(bounds_, WindowBounds{});
  // A later save leaves it alone; once values are confirmed the save reads nothing from the
  // directory, cannot write it and says so, so the close goes on.
  EXPECT_TRUE(file.Save(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());
  file.Confirmed();
  EXPECT_FALSE(file.Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown, (std::vector<Message>{{kSaveFailed, 'e'}}));
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_TRUE(fs::is_empty(path_));
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
}

TEST_F(SettingsFileTest, ADirectoryAppearingDuringTheSaveIsNotReplaced) {
  // The file turns into a directory after the checks, just before the rename.
  class DirectoryAtRename : public SaveSteps {
   public:
    // Runs after the save has examined its target and written the temporary file. Renaming a file
    // onto a directory fails, so the save must report that, remove its temporary file and leave
    // the new directory in place.
    int Rename(const std::string& from, const std::string& to) override {
      fs::remove(to);
      fs::create_directory(to);
      return SaveSteps::Rename(from, to);
    }
  };
  ASSERT_TRUE(LoadFrom("[Prof]\r\nCigsPerDay=3\r\n"));
  file_->SetSaveSteps(std::make_unique<DirectoryAtRename>());
  EXPECT_FALSE(file_->Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown, (std::vector<Message>{{kSaveFailed, 'e'}}));
  EXPECT_TRUE(fs::is_directory(path_));
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
}

TEST_F(SettingsFileTest, PathThatCannotBeExaminedThrowsAtTheSave) {
  // A path below a regular file fails with ENOTDIR, for root too: that is no missing file, so
  // the save neither starts from an empty document nor tries to write.
  WriteFileAt((dir_ / "plain").string(), "x");
  const std::string path = (dir_ / "plain" / "Zumbrelo.ini").string();
  SettingsFile file(path, messages_, '.');
  // Without this the save would return early, since nothing was loaded, and would not reach the
  // path at all.
  file.Confirmed();
  try {
    file.Save(settings_, bounds_);
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(std::strerror(ENOTDIR)), std::string::npos) << e.what();
  }
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(ReadFileAt((dir_ / "plain").string()), "x");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"plain"});
}

// Steps that record every call: a file that must not be written sees none of them.
class CountingSteps : public SaveSteps {
 public:
  explicit CountingSteps(int& calls) : calls_(calls) {}
  int Open(const std::string& path, unsigned mode, int& fd) override {
    ++calls_;
    return SaveSteps::Open(path, mode, fd);
  }
  int OpenExisting(const std::string& path, int& fd) override {
    ++calls_;
    return SaveSteps::OpenExisting(path, fd);
  }

 private:
  int& calls_;
};

// A device or FIFO named as the settings file would run the counter on nothing and throw the
// settings away at the close: the load refuses it, naming it, and no save opens it.
TEST_F(SettingsFileTest, NoRegularFileIsRefusedAtTheLoadAndNeverOpenedForWriting) {
  const std::string fifo = path_;
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  const std::string reason = Utf8ToCp932("通常のファイルではない");
  for (const std::string& path :
       {fifo, std::string("/dev/null"), std::string("/dev/zero"), std::string("/dev/full")}) {
    SCOPED_TRACE(path);
    messages_.shown.clear();
    settings_ = {};
    SettingsFile file(path, messages_, '.');
    int calls = 0;
    file.SetSaveSteps(std::make_unique<CountingSteps>(calls));
    try {
      file.Load(settings_, bounds_);
      ADD_FAILURE() << "loaded";
    } catch (const SettingsError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.find(path + ": "), 0U) << Cp932ToUtf8(what);
      EXPECT_NE(what.find(reason), std::string::npos) << Cp932ToUtf8(what);
    }
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(bounds_, WindowBounds{});
    EXPECT_TRUE(file.Save(settings_, bounds_));
    // Even values the user confirms are not written there: the save says it could not.
    file.Confirmed();
    EXPECT_FALSE(file.Save(settings_, bounds_));
    EXPECT_EQ(messages_.shown, (std::vector<Message>{{kSaveFailed, 'e'}}));
    EXPECT_EQ(calls, 0);
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
  // The positive control: the same steps count the writes of a regular file.
  ASSERT_TRUE(fs::remove(fifo));
  ASSERT_TRUE(LoadFrom("[Prof]\r\nCigsPerDay=3\r\n"));
  int calls = 0;
  file_->SetSaveSteps(std::make_unique<CountingSteps>(calls));
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_GT(calls, 0);
}

TEST_F(SettingsFileTest, EveryFailingSaveStepLeavesTheOldFile) {
  // Every write from the failing one on fails, so the fallback that rewrites in place fails too.
  using Step = SaveStepFaults::Step;
  const struct {
    const char* name;
    SaveStepFaults::Plan plan;
  } cases[] = {
      {"open", {.step = Step::Open, .error = EIO}},
      {"write", {.step = Step::Write, .error = EIO, .laterWritesFail = true}},
      {"short write then disk full",
       {.step = Step::Write, .error = ENOSPC, .chunk = 8, .failAt = 2, .laterWritesFail = true}},
      {"write without progress", {.step = Step::Write, .error = 0, .laterWritesFail = true}},
      {"fsync", {.step = Step::Sync, .error = EIO}},
      {"close", {.step = Step::Close, .error = EIO}},
      {"rename", {.step = Step::Rename, .error = EXDEV}},
  };
  const std::string original = Crlf("[Keep]\nme=1\n[Prof]\nCigsPerDay=3\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    ASSERT_TRUE(LoadFrom(original));
    file_->SetSaveSteps(Faulty(c.plan));
    settings_.CigsPerDay = 40;
    EXPECT_FALSE(file_->Save(settings_, bounds_));
    EXPECT_EQ(messages_.shown, (std::vector<Message>{{kSaveFailed, 'e'}}));
    EXPECT_EQ(ReadFile(), original);
    EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
  }
}

TEST_F(SettingsFileTest, TakenTemporaryNamesAreSkipped) {
  class BusyNames : public SaveSteps {
   public:
    int Open(const std::string& path, unsigned mode, int& fd) override {
      // The first three names look taken and the fourth attempt goes through. The save must answer
      // EEXIST with another name and not with a failure message.
      if (++calls_ <= 3) return EEXIST;
      return SaveSteps::Open(path, mode, fd);
    }
    int calls_ = 0;
  };
  ASSERT_TRUE(LoadFrom("[Prof]\r\nCigsPerDay=3\r\n"));
  file_->SetSaveSteps(std::make_unique<BusyNames>());
  settings_.CigsPerDay = 4;
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(IniDocument::Parse(ReadFile()).Get("Prof", "CigsPerDay"), "4");
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
}

TEST_F(SettingsFileTest, ReadOnlyTargetIsRefusedAndUnchanged) {
  const std::string original = "[Prof]\r\nCigsPerDay=3\r\n";
  ASSERT_TRUE(LoadFrom(original));
  // A rename needs write permission on the folder only, so replacing the file would succeed in
  // spite of its read-only bits. The save must look at the file's own permissions first.
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  settings_.CigsPerDay = 4;
  EXPECT_FALSE(file_->Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown, (std::vector<Message>{{kSaveFailed, 'e'}}));
  EXPECT_EQ(ReadFile(), original);
  EXPECT_EQ(fs::status(path_).permissions(), static_cast<fs::perms>(0444));
  EXPECT_EQ(Entries(dir_), std::set<std::string>{"Zumbrelo.ini"});
}

TEST_F(SettingsFileTest, SaveKeepsThePermissionBitsWhateverTheUmask) {
  // A save reads the file back first: only root may read a file its owner cannot.
  const bool root = ::geteuid() == 0;
  for (unsigned mode : {0600u, 0664u, 0640u, 0200u}) {
    if (mode == 0200u && !root) continue;
    SCOPED_TRACE(mode);
    ASSERT_TRUE(LoadFrom("[Prof]\r\nCigsPerDay=3\r\n"));
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    settings_.CigsPerDay = 21;
    const mode_t old = ::umask(077);
    const bool saved = file_->Save(settings_, bounds_);
    ::umask(old);
    ASSERT_TRUE(saved);
    EXPECT_EQ(static_cast<unsigned>(fs::status(path_).permissions()), mode);
    EXPECT_EQ(IniDocument::Parse(ReadFile()).Get("Prof", "CigsPerDay"), "21");
    ASSERT_EQ(::chmod(path_.c_str(), 0644), 0);
  }
  if (!root) GTEST_SKIP() << "the write-only (0200) case needs root, who may read the file";
}

TEST_F(SettingsFileTest, SymbolicLinkIsSavedThroughToItsTarget) {
  fs::create_directory(dir_ / "real");
  const fs::path target = dir_ / "real" / "target.ini";
  WriteFileAt(target.string(), "[Keep]\r\nme=1\r\n");
  // The target is relative and counts from the link's own folder, not from the working directory
  // of the process.
  fs::create_symlink("real/target.ini", path_);
  ASSERT_TRUE(LoadFromExisting());
  settings_.CigsPerDay = 33;
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  // A rename onto path_ itself would replace the link by a regular file and leave the target as it
  // was. The save has to resolve the link and replace the file behind it.
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(fs::read_symlink(path_), "real/target.ini");
  const std::string saved = ReadFileAt(target.string());
  // Twenty bytes cover the [Keep] section with its 14, the added blank line with 2 and the first 4
  // of the next header. They show that the foreign section stays first and [MainWindow] follows
  // it.
  EXPECT_EQ(saved.substr(0, 20), "[Keep]\r\nme=1\r\n\r\n[Mai");
  EXPECT_EQ(IniDocument::Parse(saved).Get("Prof", "CigsPerDay"), "33");
  EXPECT_EQ(Entries(dir_ / "real"), std::set<std::string>{"target.ini"});
  EXPECT_EQ(Entries(dir_), (std::set<std::string>{"Zumbrelo.ini", "real"}));
}

TEST_F(SettingsFileTest, DanglingLinkGetsItsTargetCreated) {
  fs::create_symlink(dir_ / "elsewhere.ini", path_);
  SettingsFile file(path_, messages_, '.');
  ASSERT_TRUE(file.Load(settings_, bounds_));  // creates the default file through the link
  EXPECT_EQ(ReadFileAt((dir_ / "elsewhere.ini").string()), Utf8ToCp932(Crlf(kDefaultFileUtf8)));
  // The link dangles again. This time it is the save that must create the target, from the values
  // in memory and without replacing the link.
  fs::remove(dir_ / "elsewhere.ini");
  ASSERT_TRUE(file.Save(settings_, bounds_));
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(
      IniDocument::Parse(ReadFileAt((dir_ / "elsewhere.ini").string())).Get("Buttons", "Default"),
      "Conf");
}

TEST_F(SettingsFileTest, AFileRemovedDuringTheRunIsWrittenAnew) {
  ASSERT_TRUE(LoadFrom("[Prof]\r\nCigsPerDay=3\r\n"));
  fs::remove(path_);
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  // With the file gone the save starts from an empty document, so its sections come in the
  // program's own order. Otherwise [Prof], the only section loaded, would be first.
  EXPECT_EQ(IniDocument::Parse(ReadFile()).Sections().front().Name, "MainWindow");
}

// What real machines do to a file under a running counter: a crashed editor or a sync tool
// empties it, a full disk cuts it, a hand edit removes a section. The save writes the user's
// values back, and what another writer added stays.
TEST_F(SettingsFileTest, AnEmptiedCutOrHandCutFileGetsTheValuesInMemoryBack) {
  const std::string loaded =
      "[MainWindow]\r\nX=1\r\nY=2\r\nW=300\r\nH=120\r\n\r\n"
      "[Prof]\r\nStart=46000.5\r\nCigsPerDay=7\r\nYensPerBox=300\r\n\r\n"
      "[Visual]\r\nHideWindow=1\r\n\r\n";
  const struct {
    const char* name;
    std::string after;              // the file when the save comes
    std::vector<std::string> kept;  // lines of another writer that must stay
  } cases[] = {
      {"emptied", "", {}},
      {"NUL-filled, as a crash before the data reached the disk leaves it",
       std::string(loaded.size(), '\0'),
       {}},
      {"cut after its [Prof] line",
       "[MainWindow]\r\nX=1\r\nY=2\r\nW=300\r\nH=120\r\n\r\n[Prof]\r\n",
       {}},
      {"[Prof] removed by hand, a line added",
       "[MainWindow]\r\nX=1\r\nY=2\r\nW=300\r\nH=120\r\nnote=mine\r\n\r\n"
       "[Visual]\r\nHideWindow=1\r\n\r\n[Extra]\r\nk=v\r\n",
       {"note=mine", "k=v"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = {};
    ASSERT_TRUE(LoadFrom(loaded));
    WriteFile(c.after);
    bounds_.X = 50;  // a move
    ASSERT_TRUE(file_->Save(settings_, bounds_));
    const IniDocument doc = IniDocument::Parse(ReadFile());
    EXPECT_EQ(doc.Get("Prof", "Start"), "46000.5");
    EXPECT_EQ(doc.Get("Prof", "CigsPerDay"), "7");
    EXPECT_EQ(doc.Get("Prof", "YensPerBox"), "300");
    EXPECT_EQ(doc.Get("MainWindow", "X"), "50");
    EXPECT_EQ(doc.Get("MainWindow", "W"), "300");
    EXPECT_EQ(doc.Get("Visual", "HideWindow"), "1");
    for (const std::string& line : c.kept) EXPECT_NE(ReadFile().find(line), std::string::npos);
    // And the next start reads them.
    TSettings reread;
    WindowBounds rebounds;
    ASSERT_TRUE(SettingsFile(path_, messages_, '.').Load(reread, rebounds));
    EXPECT_EQ(reread.StartTime, 46000.5);
    EXPECT_EQ(rebounds, (WindowBounds{50, 2, 300, 120}));
  }
  // An emptied file is rewritten whole, byte for byte as a deleted one.
  ASSERT_TRUE(LoadFrom(loaded));
  WriteFile("");
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  const std::string emptied = ReadFile();
  ASSERT_TRUE(LoadFrom(loaded));
  fs::remove(path_);
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), emptied);
}

// An editor that saves the file as UTF-8 puts a byte-order mark first; without it the file is
// Shift-JIS as always.
TEST(SettingsText, ByteOrderMarkMeansUtf8WhereTheTextIsUtf8) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string sjisCaption = Utf8ToCp932("禁煙");
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"no mark: the bytes as they are", "[Prof]\nA=" + sjisCaption, "[Prof]\nA=" + sjisCaption},
      {"no mark, UTF-8 bytes stay bytes", "A=禁煙", "A=禁煙"},
      {"mark, ASCII", bom + "[Prof]\r\nStart=1\r\n", "[Prof]\r\nStart=1\r\n"},
      {"mark, UTF-8 Japanese", bom + "A=禁煙ｸ\u3000", "A=" + sjisCaption + "\xB8\x81\x40"},
      {"mark, then Shift-JIS", bom + "A=" + sjisCaption, "A=" + sjisCaption},
      {"mark alone", bom, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsText("f.ini", c.bytes), c.text);
  }
}

TEST(SettingsText, ACharacterShiftJisLacksIsRefusedNamingItsPlace) {
  try {
    SettingsText("/x/f.ini", "\xEF\xBB\xBF[Visual]\r\n\r\nLabelCaptions=\"禁煙\u2603\"\r\n");
    FAIL() << "no error";
  } catch (const SettingsError& e) {
    const std::string what = Cp932ToUtf8(e.what());
    EXPECT_EQ(what.find("/x/f.ini: "), 0U) << what;
    EXPECT_NE(what.find("U+2603"), std::string::npos) << what;
    EXPECT_NE(what.find("（3 行目）"), std::string::npos) << what;
    EXPECT_NE(what.find("Shift-JIS"), std::string::npos) << what;
  }
}

TEST_F(SettingsFileTest, AFileWithAByteOrderMarkKeepsItsValuesAndLosesTheMark) {
  const std::string utf8 =
      "\xEF\xBB\xBF[Prof]\r\nStart=46000.5\r\n\r\n[Visual]\r\n"
      "LabelCaptions=\"禁煙中\",\"継続\",\"本数\",\"浮いた額\",\"寿命\"\r\nmemo=ｸﾘｯﾌﾟ\r\n";
  ASSERT_TRUE(LoadFrom(utf8));
  EXPECT_EQ(settings_.StartTime, 46000.5);
  EXPECT_EQ(settings_.LabelCaptions,
            Utf8ToCp932("\"禁煙中\",\"継続\",\"本数\",\"浮いた額\",\"寿命\""));
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  const std::string saved = ReadFile();
  EXPECT_EQ(saved.rfind("[Prof]\r\nStart=46000.5\r\n", 0), 0U);
  const IniDocument doc = IniDocument::Parse(saved);
  EXPECT_EQ(doc.Get("Visual", "LabelCaptions"), settings_.LabelCaptions);
  EXPECT_EQ(doc.Get("Visual", "memo"), Utf8ToCp932("ｸﾘｯﾌﾟ"));
  // A mark that comes while the counter runs is read the same way at the save.
  WriteFile("\xEF\xBB\xBF[Prof]\r\nStart=46000.5\r\nCigsPerDay=9\r\n");
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(ReadFile().rfind("[Prof]\r\nStart=46000.5\r\nCigsPerDay=9\r\n", 0), 0U);
}

TEST_F(SettingsFileTest, AUtf8FileWithACharacterShiftJisLacksIsLeftAsItIs) {
  const std::string utf8 = "\xEF\xBB\xBF[Prof]\r\nStart=46000.5\r\nmemo=\u2603\r\n";
  WriteFile(utf8);
  SettingsFile file(path_, messages_, '.');
  EXPECT_THROW(file.Load(settings_, bounds_), SettingsError);
  EXPECT_TRUE(file.Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), utf8);
  // Confirmed values cannot be merged into a file that cannot be read: the save ends with the
  // error, and the file stays.
  file.Confirmed();
  EXPECT_THROW(file.Save(settings_, bounds_), SettingsError);
  EXPECT_EQ(ReadFile(), utf8);
  EXPECT_TRUE(messages_.shown.empty());
}

// One key at a save after a completed load: the value this copy loaded (base), what the user did
// with it in this run (mine), what another writer left in the file meanwhile (theirs).
struct MergeCase {
  const char* name;
  const char* section;
  const char* key;
  std::optional<std::string> theirs;  // nullopt: the file's line as loaded; "" with gone: removed
  bool gone;
  std::function<void(TSettings&, WindowBounds&, SettingsFile&)> mine;  // null: untouched
  std::optional<std::string> written;                                  // nullopt: no line
};

TEST_F(SettingsFileTest, SaveMergesWithAnotherWritersChanges) {
  const std::string base =
      "[MainWindow]\r\nX=1\r\nY=2\r\nW=300\r\nH=120\r\n\r\n"
      "[Prof]\r\nStart=45000\r\nCigsPerDay=7\r\nYensPerBox=300\r\n\r\n";
  auto cigs = [](TSettings& s, WindowBounds&, SettingsFile& f) {
    s.CigsPerDay = 15;
    f.Confirmed({&TSettings::CigsPerDay});
  };
  auto moved = [](TSettings&, WindowBounds& b, SettingsFile&) { b.X = 10; };
  // Changed in memory, but not by the user (a rebuilt start, a zero after a failure).
  auto unconfirmed = [](TSettings& s, WindowBounds&, SettingsFile&) { s.StartTime = 44000.0; };
  const MergeCase cases[] = {
      {"untouched, unchanged", "Prof", "Start", std::nullopt, false, nullptr, "45000"},
      {"theirs only", "Prof", "Start", "46000", false, nullptr, "46000"},
      {"theirs hand-written", "Prof", "Start", " 46000.25", false, nullptr, " 46000.25"},
      // A key gone from the file is no other writer's value: memory's is written back.
      {"theirs missing", "Prof", "Start", "", true, nullptr, "45000"},
      {"theirs missing, changed in memory only", "Prof", "Start", "", true, unconfirmed, "44000"},
      {"mine over theirs missing", "Prof", "CigsPerDay", "", true, cigs, "15"},
      {"theirs missing beside mine", "Prof", "YensPerBox", "", true, cigs, "300"},
      {"moved over theirs missing", "MainWindow", "X", "", true, moved, "10"},
      {"theirs missing, not moved", "MainWindow", "X", "", true, nullptr, "1"},
      {"changed in memory only, theirs", "Prof", "Start", "46000", false, unconfirmed, "46000"},
      {"changed in memory only, no theirs", "Prof", "Start", std::nullopt, false, unconfirmed,
       "44000"},
      {"mine only", "Prof", "CigsPerDay", std::nullopt, false, cigs, "15"},
      {"mine over theirs", "Prof", "CigsPerDay", "30", false, cigs, "15"},
      {"theirs beside mine", "Prof", "YensPerBox", "500", false, cigs, "500"},
      {"moved", "MainWindow", "X", std::nullopt, false, moved, "10"},
      {"moved over theirs", "MainWindow", "X", "300", false, moved, "10"},
      {"theirs, not moved", "MainWindow", "X", "300", false, nullptr, "300"},
      {"theirs beside a move", "MainWindow", "Y", "400", false, moved, "400"},
  };
  for (const MergeCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings_ = {};
    ASSERT_TRUE(LoadFrom(base));
    if (c.theirs) {
      IniDocument doc = IniDocument::Parse(ReadFile());
      IniDocument edited;
      for (const auto& section : doc.Sections()) {
        for (const std::string& line : section.Lines) {
          const std::string name = line.substr(0, line.find('='));
          if (section.Name == c.section && name == c.key) continue;
          edited.Set(section.Name, name, line.substr(line.find('=') + 1));
        }
      }
      if (!c.gone) edited.Set(c.section, c.key, *c.theirs);
      WriteFile(edited.Write());
    }
    if (c.mine) c.mine(settings_, bounds_, *file_);
    ASSERT_TRUE(file_->Save(settings_, bounds_));
    EXPECT_EQ(IniDocument::Parse(ReadFile()).Get(c.section, c.key), c.written);
    // The kept value stays at the next save too, though the file has not changed since.
    ASSERT_TRUE(file_->Save(settings_, bounds_));
    EXPECT_EQ(IniDocument::Parse(ReadFile()).Get(c.section, c.key), c.written);
  }
}

// Once the user changes a key that another writer had changed, the user's value is written.
TEST_F(SettingsFileTest, TheUsersLaterChangeReplacesAKeptValue) {
  ASSERT_TRUE(LoadFrom("[Prof]\r\nCigsPerDay=7\r\n"));
  WriteFile("[Prof]\r\nCigsPerDay=30\r\n");
  // The value in memory is still the loaded 7 and nobody confirmed it, so the 30 in the file must
  // survive.
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(IniDocument::Parse(ReadFile()).Get("Prof", "CigsPerDay"), "30");
  settings_.CigsPerDay = 9;
  file_->Confirmed({&TSettings::CigsPerDay});
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(IniDocument::Parse(ReadFile()).Get("Prof", "CigsPerDay"), "9");
  // Confirmed once: a later change by another writer wins again.
  WriteFile("[Prof]\r\nCigsPerDay=40\r\n");
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(IniDocument::Parse(ReadFile()).Get("Prof", "CigsPerDay"), "40");
}

// With no other writer, the save's bytes are those of a save that does not merge.
TEST_F(SettingsFileTest, AnUnchangedFileIsWrittenAsBefore) {
  const std::string hand = "[Prof]\r\nStart= 45000\r\nCigsPerDay=$10\r\n;note\r\n";
  ASSERT_TRUE(LoadFrom(hand));
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  const std::string once = ReadFile();
  // The file is as it was loaded, so the unchanged values are written in the program's own form:
  // the blank before 45000 goes, and $10 becomes 16.
  EXPECT_EQ(IniDocument::Parse(once).Get("Prof", "Start"), "45000");
  EXPECT_EQ(IniDocument::Parse(once).Get("Prof", "CigsPerDay"), "16");
  ASSERT_TRUE(LoadFrom(hand));
  settings_.CigsPerDay = 16;
  // Confirming the value already loaded must make no difference: the bytes are compared with those
  // of the first, unconfirmed save.
  file_->Confirmed({&TSettings::CigsPerDay});
  ASSERT_TRUE(file_->Save(settings_, bounds_));
  EXPECT_EQ(ReadFile(), once);
}

// The program's keys, by section: only these lines may change at a save.
bool OwnedKey(std::string_view section, std::string_view line) {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> owned = {
      {"mainwindow", {"x", "y", "w", "h"}},
      {"prof", {"start", "cigsperday", "yensperbox"}},
      {"visual",
       {"labelcaptions", "hidewindow", "backafter", "stayontop", "titlebarsmall",
        "taskbarvisualize", "taskbarshowtime"}},
      {"buttons", {"default", "clipcapt", "clipwidth"}},
      {"clipboard", {"copytobbs", "exitprogram"}},
  };
  // Only ASCII letters are folded, without the C locale, so the result does not depend on the
  // machine's settings.
  auto lower = [](std::string_view s) {
    std::string out(s);
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  };
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  for (const auto& [name, keys] : owned) {
    if (name != lower(section)) continue;
    for (const auto& key : keys)
      if (key == lower(line.substr(0, eq))) return true;
  }
  return false;
}

// Every section and line of `before` stands in `after` at the same place, save the program's own
// key lines; what the save adds comes after.
void ExpectUnownedLinesKept(const IniDocument& before, const IniDocument& after) {
  ASSERT_GE(after.Sections().size(), before.Sections().size());
  for (std::size_t i = 0; i < before.Sections().size(); ++i) {
    const auto& old = before.Sections()[i];
    const auto& now = after.Sections()[i];
    ASSERT_EQ(now.Name, old.Name) << i;
    ASSERT_GE(now.Lines.size(), old.Lines.size()) << old.Name;
    for (std::size_t j = 0; j < old.Lines.size(); ++j) {
      if (old.Lines[j] != now.Lines[j]) {
        EXPECT_TRUE(OwnedKey(old.Name, old.Lines[j])) << old.Name << ": " << old.Lines[j];
      }
    }
  }
}

TEST_F(SettingsFileTest, AnyBytesLoadAndTheSaveKeepsForeignLines) {
  std::vector<std::pair<std::string, std::string>> files = {
      {"empty", ""},
      {"huge line", "[Prof]\n" + std::string(3'000'000, 'k') + "=v\nCigsPerDay=5\n"},
      {"huge value", "[Buttons]\nDefault=" + std::string(1'000'000, '\x82') + "\n"},
      {"NULs", std::string("\0\0[Prof]\nCigsPerDay=5\n", 22)},
      {"BOM", "\xEF\xBB\xBF[Prof]\nx=1\n[Visual]\nHideWindow=1\n"},
      {"invalid Shift-JIS", "[\x81]\n\x81=\x82\n[Visual]\nLabelCaptions=\"\x81\",\xff\xfe\n"},
      {"CR only", "[A]\rk=v\r[Prof]\rStart=38000\r"},
      {"start beyond range in a later section", "[prof]\nStart=5\n[Prof]\nStart=1E400\n"},
  };
  std::string many;
  for (int i = 0; i < 5000; ++i)
    many += "[S" + std::to_string(i % 700) + "]\nk=" + std::to_string(i) + "\n";
  many += "[Visual]\nHideWindow=1\n";
  files.emplace_back("thousands of sections", many);
  std::mt19937 random(20260101);
  // The literal operator keeps the NUL and the letters after it in the alphabet.
  using namespace std::string_literals;
  const std::string alphabet = "[]=;\r\n\0 xXkHW$-+.,E9\x81\x82\xef\xbb\xbf\""s;
  for (int n = 0; n < 150; ++n) {
    std::string bytes;
    std::size_t length = random() % 400;
    for (std::size_t i = 0; i < length; ++i) {
      bytes += (random() % 4 == 0) ? static_cast<char>(random() % 256)
                                   : alphabet[random() % alphabet.size()];
    }
    if (n % 3 == 0) {
      const std::string start = bytes.substr(0, 10);
      bytes.insert(0, "[MainWindow]\n");
      bytes += "\n[Prof]\nStart=";
      bytes += start;
    }
    files.emplace_back("random " + std::to_string(n), bytes);
  }

  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    WriteFile(bytes);
    messages_.shown.clear();
    settings_ = {};
    bool loaded = LoadFromExisting();
    if (!loaded) {
      EXPECT_EQ(messages_.shown, (std::vector<Message>{{kReadFailed, 'e'}}));
      file_->Confirmed();
    } else {
      EXPECT_TRUE(messages_.shown.empty());
    }
    const IniDocument before = IniDocument::Parse(SettingsText(path_, bytes));
    ASSERT_TRUE(file_->Save(settings_, bounds_));
    const IniDocument after = IniDocument::Parse(ReadFile());
    ExpectUnownedLinesKept(before, after);
    // What was read is what is written back: a second load gives the same record.
    TSettings reread;
    WindowBounds rebounds;
    SettingsFile again(path_, messages_, '.');
    if (loaded) {
      ASSERT_TRUE(again.Load(reread, rebounds));
      EXPECT_EQ(reread, settings_);
      EXPECT_EQ(rebounds, bounds_);
    }
  }
}

}  // namespace
}  // namespace zumbrelo
