// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives: beside the executable when a file is there or the folder can be
// written, else in the per-user configuration folder; --settings names it outright. Root passes
// every permission check, so the choice is tested with given answers and the folder creation on
// a scratch folder.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"
#include "settings/SettingsPlace.h"

namespace zumbrelo {
namespace {

namespace fs = std::filesystem;

// One row of the choice table. The two sets answer the exists and folderWritable questions, so a
// row needs no real files. Empty braces in option or xdg mean not set at all, which differs from
// "" (set but empty). The second text of expected is filled only when the per-user folder is
// chosen; it stays empty for a file beside the executable or one named by --settings.
struct PlaceCase {
  const char* name;
  std::string beside;
  std::set<std::string> existing;
  std::set<std::string> writable;
  std::optional<std::string> option;
  std::optional<std::string> xdg;
  std::string home;
  SettingsPlace expected;
};

// The rows follow the order of precedence: --settings beats a file beside, which needs no writable
// folder, and the per-user folder comes last. Unset, empty and relative XDG_CONFIG_HOME must all
// fall back to .config under the home folder, and trailing slashes must not double up, so
// "/x/cfg//" gives "/x/cfg/zumbrelo".
TEST(SettingsPlace, Choice) {
  const std::string bin = "/usr/bin/zumbrelo.ini";
  const std::string build = "/src/build/Zumbrelo.ini";
  const std::vector<PlaceCase> cases = {
      {"file beside, folder read-only", bin, {bin}, {}, {}, "/x/cfg", "/home/u", {bin, ""}},
      {"no file, folder writable", build, {}, {"/src/build"}, {}, "/x/cfg", "/home/u", {build, ""}},
      {"file beside and folder writable",
       build,
       {build},
       {"/src/build"},
       {},
       {},
       "/home/u",
       {build, ""}},
      {"neither: XDG_CONFIG_HOME",
       bin,
       {},
       {},
       {},
       "/x/cfg",
       "/home/u",
       {"/x/cfg/zumbrelo/zumbrelo.ini", "/x/cfg/zumbrelo"}},
      {"XDG_CONFIG_HOME with trailing slashes",
       bin,
       {},
       {},
       {},
       "/x/cfg//",
       "/home/u",
       {"/x/cfg/zumbrelo/zumbrelo.ini", "/x/cfg/zumbrelo"}},
      {"XDG_CONFIG_HOME unset",
       bin,
       {},
       {},
       {},
       {},
       "/home/u",
       {"/home/u/.config/zumbrelo/zumbrelo.ini", "/home/u/.config/zumbrelo"}},
      {"XDG_CONFIG_HOME empty",
       bin,
       {},
       {},
       {},
       "",
       "/home/u",
       {"/home/u/.config/zumbrelo/zumbrelo.ini", "/home/u/.config/zumbrelo"}},
      {"XDG_CONFIG_HOME relative",
       bin,
       {},
       {},
       {},
       "x/cfg",
       "/home/u/",
       {"/home/u/.config/zumbrelo/zumbrelo.ini", "/home/u/.config/zumbrelo"}},
      {"the executable's own name is kept",
       "/opt/z/Zumbrelo.ini",
       {},
       {},
       {},
       "/x",
       "/h",
       {"/x/zumbrelo/Zumbrelo.ini", "/x/zumbrelo"}},
      {"XDG_CONFIG_HOME is the root",
       bin,
       {},
       {},
       {},
       "/",
       "/home/u",
       {"/zumbrelo/zumbrelo.ini", "/zumbrelo"}},
      {"no home known: beside, which fails as before", bin, {}, {}, {}, {}, "", {bin, ""}},
      {"--settings absolute wins over a file beside",
       build,
       {build},
       {"/src/build"},
       "/data/my.ini",
       "/x/cfg",
       "/home/u",
       {"/data/my.ini", ""}},
      {"--settings relative to the working folder",
       bin,
       {},
       {},
       "conf/my.ini",
       "/x/cfg",
       "/home/u",
       {"/work/here/conf/my.ini", ""}},
      {"--settings in an unwritable place is still used",
       bin,
       {},
       {},
       "/usr/my.ini",
       "/x/cfg",
       "/home/u",
       {"/usr/my.ini", ""}},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Made anew for each row, so a folder asked about in one row is not held against the next.
    std::vector<std::string> askedFolders;
    PlaceFacts facts;
    facts.besideExecutable = c.beside;
    facts.settingsOption = c.option;
    // A relative option is resolved against this folder: "conf/my.ini" becomes
    // "/work/here/conf/my.ini".
    facts.workingFolder = "/work/here";
    facts.xdgConfigHome = c.xdg;
    facts.home = c.home;
    facts.exists = [&](const std::string& path) { return c.existing.count(path) > 0; };
    // Notes the folder before answering, so a question about the wrong folder shows up even when
    // the answer is no.
    facts.folderWritable = [&](const std::string& folder) {
      askedFolders.push_back(folder);
      return c.writable.count(folder) > 0;
    };
    // The installed fact keeps its default here; the next test sets it. The loop below also passes
    // when no folder was asked about. For "/src/build/Zumbrelo.ini" the one folder allowed is
    // "/src/build".
    EXPECT_EQ(ChooseSettingsPlace(facts), c.expected);
    // Only the executable's folder is ever asked about.
    for (const std::string& folder : askedFolders)
      EXPECT_EQ(folder, c.beside.substr(0, c.beside.rfind('/')));
  }
}

// An installed copy keeps its file in the user's folder whoever runs it, root included: a file
// beside it or a writable folder (root's) changes nothing; --settings still names the file.
TEST(SettingsPlace, AnInstalledCopyNeverUsesItsOwnFolder) {
  const std::string bin = "/usr/bin/zumbrelo.ini";
  // XDG_CONFIG_HOME is left unset in these rows, so the expected folder is built from the home
  // "/h".
  const struct {
    const char* name;
    bool fileBeside;
    std::optional<std::string> option;
    SettingsPlace expected;
  } cases[] = {
      {"folder writable (root)",
       false,
       {},
       {"/h/.config/zumbrelo/zumbrelo.ini", "/h/.config/zumbrelo"}},
      {"file beside", true, {}, {"/h/.config/zumbrelo/zumbrelo.ini", "/h/.config/zumbrelo"}},
      {"--settings", true, "/data/a.ini", {"/data/a.ini", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PlaceFacts facts;
    facts.besideExecutable = bin;
    facts.settingsOption = c.option;
    facts.workingFolder = "/w";
    facts.home = "/h";
    facts.installed = true;
    // Answers yes for the executable's own ini path alone, so the file beside is the single thing
    // a row can switch on.
    facts.exists = [&](const std::string& path) { return c.fileBeside && path == bin; };
    // Every folder counts as writable, as it does for root. A choice that still looked at this
    // answer would land beside the executable and fail the first row.
    facts.folderWritable = [](const std::string&) { return true; };
    EXPECT_EQ(ChooseSettingsPlace(facts), c.expected);
  }
}

// Two things must hold together: the executable's folder is named bin, and the desktop entry
// exists under the parent of that folder. "/usr/lib/zumbrelo" has the entry under /usr but is not
// in bin; "/usr/bin/zumbrelo" with the entry under /opt is in bin but has the wrong parent.
TEST(SettingsPlace, InstalledLayoutIsBinBesideTheDesktopEntry) {
  const std::string entry = "/share/applications/io.github.zumbrelo.Zumbrelo.desktop";
  const struct {
    const char* executable;
    // Just the prefix, to which the entry path is appended. It is empty for "/bin/zumbrelo", whose
    // parent is the root, so the path asked for must start with "/share" and not "//share".
    const char* present;  // the one path that exists
    bool installed;
  } cases[] = {
      {"/usr/bin/zumbrelo", "/usr", true},
      {"/tmp/stage/usr/bin/zumbrelo", "/tmp/stage/usr", true},
      {"/bin/zumbrelo", "", true},
      {"/usr/bin/zumbrelo", "/opt", false},
      {"/usr/lib/zumbrelo", "/usr", false},
      {"/home/u/portable/zumbrelo", "/home/u", false},
      {"/src/build/Zumbrelo", "/src", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    const std::string present = std::string(c.present) + entry;
    EXPECT_EQ(
        InstalledLayout(c.executable, [&](const std::string& path) { return path == present; }),
        c.installed);
  }
}

// Gives each test a new folder of its own and a known umask. The umask belongs to the whole
// process, so it has to be put back or later tests would create files under the last mask set
// here.
class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // An array and not a pointer to a literal, because mkdtemp writes the chosen name over the X
    // characters.
    char pattern[] = "/tmp/zumbrelo-place-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // umask returns the mask it replaces, which is kept for TearDown.
    oldMask_ = ::umask(0022);
  }
  void TearDown() override {
    ::umask(oldMask_);
    fs::remove_all(dir_);
  }
  // Masks off the file type bits of st_mode, so a folder with 040700 compares as 0700. The set-id
  // and sticky bits stay in and would fail a comparison.
  static unsigned Mode(const fs::path& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  fs::path dir_;
  mode_t oldMask_ = 0;
};

TEST_F(SettingsFolder, MissingFoldersAreMadePrivateWhateverTheUmask) {
  // 0022 would turn a plain 0777 creation into 0755. 0277 takes the owner's write bit even from
  // 0700, leaving 0500, so passing 0700 to mkdir is not enough by itself.
  for (mode_t mask : {0022, 0077, 0277}) {
    SCOPED_TRACE(mask);
    ::umask(mask);
    // A new root per mask keeps all three levels missing at the start. The name holds the mask in
    // decimal: 0022 gives "m18".
    const fs::path root = dir_ / ("m" + std::to_string(mask));
    CreateSettingsFolder((root / ".config/zumbrelo").string());
    EXPECT_EQ(Mode(root), 0700u);
    EXPECT_EQ(Mode(root / ".config"), 0700u);
    EXPECT_EQ(Mode(root / ".config/zumbrelo"), 0700u);
  }
}

TEST_F(SettingsFolder, ExistingFoldersKeepTheirMode) {
  fs::create_directories(dir_ / "cfg/zumbrelo");
  // Set outright because create_directories is subject to the umask. The two modes differ from
  // each other and from 0700, so tightening either folder would be noticed.
  fs::permissions(dir_ / "cfg", fs::perms(0755));
  fs::permissions(dir_ / "cfg/zumbrelo", fs::perms(0750));
  CreateSettingsFolder((dir_ / "cfg/zumbrelo").string());
  EXPECT_EQ(Mode(dir_ / "cfg"), 0755u);
  EXPECT_EQ(Mode(dir_ / "cfg/zumbrelo"), 0750u);
}

// The file stands once as the parent and once as the folder itself. Both messages name the folder
// that was asked for, even where its parent is the obstacle. In the second case mkdir itself would
// say that the file exists, so the expected text takes a check of what is there.
TEST_F(SettingsFolder, FileInTheWayIsAnErrorNamingThePath) {
  std::ofstream(dir_ / "cfg") << "x";
  std::ofstream(dir_ / "zumbrelo") << "x";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {(dir_ / "cfg/zumbrelo").string(), (dir_ / "cfg/zumbrelo").string() + ": Not a directory"},
      {(dir_ / "zumbrelo").string(), (dir_ / "zumbrelo").string() + ": Not a directory"},
  };
  for (const auto& [folder, message] : cases) {
    SCOPED_TRACE(folder);
    try {
      CreateSettingsFolder(folder);
      ADD_FAILURE() << "no error";
    } catch (const SettingsError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // The obstacle must survive as a file: the error may not come after removing or replacing it.
  EXPECT_TRUE(fs::is_regular_file(dir_ / "cfg"));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string, since the setenv that follows may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set, so the destructor unsets it again and does not leave it
  // behind as an empty text.
  std::optional<std::string> old_;
};

TEST(SettingsPlace, CurrentFactsReadTheEnvironment) {
  ScopedEnv home("HOME", "/scratch/home");
  // Relative on purpose: the facts hand it on unchanged, and it is ChooseSettingsPlace that passes
  // over a relative value.
  ScopedEnv xdg("XDG_CONFIG_HOME", "rel");
  PlaceFacts facts = CurrentPlaceFacts(std::string("a.ini"));
  EXPECT_EQ(facts.home, "/scratch/home");
  EXPECT_EQ(facts.xdgConfigHome, std::optional<std::string>("rel"));
  EXPECT_EQ(facts.settingsOption, std::optional<std::string>("a.ini"));
  EXPECT_EQ(facts.workingFolder, fs::current_path().string());
  // Derived from the running test program's name, so this line has to follow if that program is
  // renamed.
  EXPECT_EQ(fs::path(facts.besideExecutable).filename(), "settings_tests.ini");
  EXPECT_TRUE(facts.folderWritable("/tmp"));
  EXPECT_FALSE(facts.folderWritable("/nonexistent-zumbrelo-folder"));
  EXPECT_TRUE(facts.exists("/tmp"));
  EXPECT_FALSE(facts.exists("/nonexistent-zumbrelo-folder"));
  // A relative HOME is no home: the password entry's folder is taken.
  ::setenv("HOME", "relative", 1);
  // The real folder depends on who runs the test, so it is checked only for being absolute. The
  // ScopedEnv above still restores the first HOME, as it saved that before either change.
  EXPECT_EQ(CurrentPlaceFacts({}).home.front(), '/');
}

}  // namespace
}  // namespace zumbrelo
