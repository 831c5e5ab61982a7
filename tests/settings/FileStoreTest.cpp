// SPDX-License-Identifier: GPL-3.0-or-later
// Where the settings file lives in an awkward place: creation that fails part-way, folders the
// user cannot write to, hard links, extended attributes and owners, temporary-file litter, the
// path asked afresh for each load and save, and values that would split a line.
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Texts.h"
#include "settings/CaptionList.h"
#include "settings/IniDocument.h"
#include "settings/SettingsFile.h"
#include "tests/settings/ScratchFolder.h"

namespace zumbrelo {
namespace {

namespace fs = std::filesystem;

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

ino_t Inode(const fs::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0);
  return st.st_ino;
}

// Steps that fail in a chosen way; everything else does the real thing.
class Steps : public SaveSteps {
 public:
  int openError = 0;             // the creation of a new file fails with this
  int renameError = 0;           // the rename fails with this
  int writeError = 0;            // the write after `goodWrites` writes fails with this (0: none)
  int goodWrites = 0;            // writes that pass before writeError strikes
  std::size_t chunk = 0;         // at most this many bytes per write (0: all)
  int syncError = 0;             // every fsync fails with this
  int closeError = 0;            // every close fails with this (the descriptor is closed anyway)
  int inPlaceOpenError = 0;      // opening the existing file fails with this
  int truncateError = 0;         // every ftruncate fails with this
  std::string appearBeforeOpen;  // written to the path just before the creation
  int inPlaceOpens = 0;
  int writes = 0;

  int Open(const std::string& path, unsigned mode, int& fd) override {
    if (!appearBeforeOpen.empty()) WriteAll(path, appearBeforeOpen);
    if (openError) return openError;
    return SaveSteps::Open(path, mode, fd);
  }
  int OpenExisting(const std::string& path, int& fd) override {
    ++inPlaceOpens;
    if (inPlaceOpenError) return inPlaceOpenError;
    return SaveSteps::OpenExisting(path, fd);
  }
  int Write(int fd, const char* data, std::size_t size, std::size_t& written) override {
    if (writeError && writes++ >= goodWrites) {
      written = 0;
      return writeError;
    }
    return SaveSteps::Write(fd, data, chunk ? std::min(size, chunk) : size, written);
  }
  int Truncate(int fd, off_t size) override {
    return truncateError ? truncateError : SaveSteps::Truncate(fd, size);
  }
  int Sync(int fd) override { return syncError ? syncError : SaveSteps::Sync(fd); }
  int Close(int fd) override {
    int rc = SaveSteps::Close(fd);
    return closeError ? closeError : rc;
  }
  int Rename(const std::string& from, const std::string& to) override {
    return renameError ? renameError : SaveSteps::Rename(from, to);
  }
};

class FileStoreTest : public ScratchFolderTest {
 protected:
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // A file loaded from `original`, with a changed count so that every save rewrites it.
  std::unique_ptr<SettingsFile> Loaded(const std::string& original, const fs::path& path) {
    WriteAll(path, original);
    auto file = std::make_unique<SettingsFile>(path.string(), messages_, '.');
    EXPECT_TRUE(file->Load(settings_, bounds_));
    settings_.CigsPerDay = 41;
    return file;
  }
  // The bytes that a replacing save of a file loaded from `original` writes.
  std::string ReplacingSave(const std::string& original) {
    const fs::path plain = dir_ / "plain.ini";
    auto file = Loaded(original, plain);
    file->SetSaveSteps(std::make_unique<Steps>());
    EXPECT_TRUE(file->Save(settings_, bounds_));
    std::string bytes = ReadAll(plain);
    fs::remove(plain);
    return bytes;
  }
  std::string SavedCount(const fs::path& path) const {
    return IniDocument::Parse(ReadAll(path)).Get("Prof", "CigsPerDay").value_or("-");
  }

  Recorded messages_;
  TSettings settings_;
  WindowBounds bounds_;
};

const std::string kOriginal = "[Prof]\r\nCigsPerDay=3\r\nNote=a long line that the save keeps\r\n";

// --- The default file at the first start ---

TEST_F(FileStoreTest, ACreationThatFailsPartWayLeavesNoFileAndTheNextStartCreatesIt) {
  const struct {
    const char* name;
    void (*arm)(Steps&);
  } cases[] = {
      {"disk full after some bytes",
       [](Steps& s) {
         s.chunk = 100;
         s.goodWrites = 2;
         s.writeError = ENOSPC;
       }},
      {"disk full at once", [](Steps& s) { s.writeError = ENOSPC; }},
      {"fsync", [](Steps& s) { s.syncError = EIO; }},
      {"close", [](Steps& s) { s.closeError = EIO; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    SettingsFile file(path_.string(), messages_, '.');
    auto steps = std::make_unique<Steps>();
    c.arm(*steps);
    file.SetSaveSteps(std::move(steps));
    EXPECT_THROW(file.Load(settings_, bounds_), SettingsError);
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_TRUE(Entries().empty());
    // Nothing was read, nothing was changed: the close writes nothing either.
    EXPECT_TRUE(file.Save(settings_, bounds_));
    EXPECT_TRUE(Entries().empty());

    SettingsFile next(path_.string(), messages_, '.');
    EXPECT_TRUE(next.Load(settings_, bounds_));
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"i" + FileCreatedMessage(path_.string())});
    EXPECT_EQ(ReadAll(path_), DefaultSettingsText());
    fs::remove(path_);
  }
}

TEST_F(FileStoreTest, AFileAppearingBeforeTheCreationIsReadNotTruncated) {
  SettingsFile file(path_.string(), messages_, '.');
  auto steps = std::make_unique<Steps>();
  steps->appearBeforeOpen = "[Prof]\r\nCigsPerDay=9\r\n";
  file.SetSaveSteps(std::move(steps));
  EXPECT_TRUE(file.Load(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(settings_.CigsPerDay, 9);
  EXPECT_EQ(ReadAll(path_), "[Prof]\r\nCigsPerDay=9\r\n");
}

// --- Storing where the file cannot be replaced ---

TEST_F(FileStoreTest, RefusedTemporaryOrRenameRewritesTheFileInPlace) {
  const struct {
    const char* name;
    int openError, renameError;
  } cases[] = {
      {"folder not writable", EACCES, 0},
      {"temporary refused", EPERM, 0},
      {"rename refused (sticky folder)", 0, EPERM},
      {"rename denied", 0, EACCES},
      {"target busy (a mount point)", 0, EBUSY},
      {"no free inode", ENOSPC, 0},
      {"quota", EDQUOT, 0},
      {"temporary name too long", ENAMETOOLONG, 0},
  };
  // A long comment, which the save drops: the new text is shorter and the rest must be cut off.
  const std::string original = kOriginal + ";" + std::string(2000, 'x') + "\r\n";
  const std::string replaced = ReplacingSave(original);
  ASSERT_NE(replaced.find("CigsPerDay=41\r\n"), std::string::npos);
  ASSERT_LT(replaced.size(), original.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    auto file = Loaded(original, path_);
    const ino_t inode = Inode(path_);
    auto steps = std::make_unique<Steps>();
    steps->openError = c.openError;
    steps->renameError = c.renameError;
    Steps* seen = steps.get();
    file->SetSaveSteps(std::move(steps));
    EXPECT_TRUE(file->Save(settings_, bounds_));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(seen->inPlaceOpens, 1);
    EXPECT_EQ(Inode(path_), inode);
    // The same bytes as a replacing save: the old, longer tail is cut off.
    EXPECT_EQ(ReadAll(path_), replaced);
    EXPECT_EQ(Entries(), std::set<std::string>{"Zumbrelo.ini"});
  }
}

// A rewrite in place that shrinks the file writes the new text before it cuts the old tail off.
// Stopped between the two (a failing truncation here, a kill in the field), the file must read as
// the new settings and the next save must write exactly the new file: the old tail, a comment
// whose ";" the new text overwrote, must not come back as a line of the last section.
TEST_F(FileStoreTest, AShrinkingRewriteInPlaceStoppedBeforeItsTruncationReadsAsTheNewFile) {
  const std::string original = kOriginal + ";" + std::string(2000, 'x') + "\r\n";
  const std::string replaced = ReplacingSave(original);
  ASSERT_LT(replaced.size() + 1, original.size());

  auto file = Loaded(original, path_);
  auto steps = std::make_unique<Steps>();
  steps->openError = EACCES;
  steps->truncateError = EIO;
  file->SetSaveSteps(std::move(steps));
  EXPECT_FALSE(file->Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown, std::vector<std::string>{"e" + Sjis(Txt::SaveFailed)});
  const std::string left = ReadAll(path_);
  EXPECT_EQ(left.size(), original.size());
  EXPECT_EQ(left.substr(0, replaced.size() + 1), replaced + '\0');

  messages_.shown.clear();
  settings_ = TSettings{};
  SettingsFile next(path_.string(), messages_, '.');
  EXPECT_TRUE(next.Load(settings_, bounds_));
  EXPECT_EQ(settings_.CigsPerDay, 41);
  next.SetSaveSteps(std::make_unique<Steps>());
  EXPECT_TRUE(next.Save(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_EQ(ReadAll(path_), replaced);
}

TEST_F(FileStoreTest, AFailingInPlaceRewriteIsReported) {
  const struct {
    const char* name;
    void (*arm)(Steps&);
  } cases[] = {
      {"cannot open", [](Steps& s) { s.inPlaceOpenError = EACCES; }},
      {"write", [](Steps& s) { s.writeError = EIO; }},
      {"fsync", [](Steps& s) { s.syncError = EIO; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.shown.clear();
    auto file = Loaded(kOriginal, path_);
    auto steps = std::make_unique<Steps>();
    steps->openError = EACCES;
    c.arm(*steps);
    file->SetSaveSteps(std::move(steps));
    EXPECT_FALSE(file->Save(settings_, bounds_));
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"e" + Sjis(Txt::SaveFailed)});
    EXPECT_EQ(Entries(), std::set<std::string>{"Zumbrelo.ini"});
  }
}

TEST_F(FileStoreTest, AMissingFileInAnUnwritableFolderIsAFailedSave) {
  auto file = Loaded(kOriginal, path_);
  fs::remove(path_);
  auto steps = std::make_unique<Steps>();
  steps->openError = EACCES;
  file->SetSaveSteps(std::move(steps));
  EXPECT_FALSE(file->Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown, std::vector<std::string>{"e" + Sjis(Txt::SaveFailed)});
  EXPECT_TRUE(Entries().empty());
}

TEST_F(FileStoreTest, HardLinkedFileStaysOneFile) {
  auto file = Loaded(kOriginal, path_);
  fs::create_hard_link(path_, dir_ / "other-name.ini");
  const ino_t inode = Inode(path_);
  EXPECT_TRUE(file->Save(settings_, bounds_));
  EXPECT_EQ(Inode(path_), inode);
  EXPECT_EQ(fs::hard_link_count(path_), 2u);
  EXPECT_EQ(SavedCount(path_), "41");
  EXPECT_EQ(ReadAll(dir_ / "other-name.ini"), ReadAll(path_));
}

TEST_F(FileStoreTest, ReplacementKeepsExtendedAttributesOwnerAndGroup) {
  auto file = Loaded(kOriginal, path_);
  const std::string value = "kept";
  if (::setxattr(path_.c_str(), "user.zumbrelo", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "no user attributes on this file system";
  ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
  }
  const ino_t inode = Inode(path_);

  EXPECT_TRUE(file->Save(settings_, bounds_));
  EXPECT_NE(Inode(path_), inode);  // replaced, not rewritten
  EXPECT_EQ(SavedCount(path_), "41");
  char buffer[16] = {};
  ASSERT_EQ(::getxattr(path_.c_str(), "user.zumbrelo", buffer, sizeof buffer), 4);
  EXPECT_EQ(std::string(buffer, 4), value);
  struct stat st {};
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  if (root) {
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
  }
}

// A setgid folder gives a new file the folder's group: the replacement still keeps the old one,
// and is a replacement, not a rewrite in place.
TEST_F(FileStoreTest, ASetgidFolderKeepsTheReplacedFilesGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "choosing another group needs root";
  const fs::path folder = dir_ / "shared";
  fs::create_directory(folder);
  ASSERT_EQ(::chown(folder.c_str(), 0, 65534), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 02775), 0);
  const fs::path path = folder / "Zumbrelo.ini";
  auto file = Loaded(kOriginal, path);
  ASSERT_EQ(::chown(path.c_str(), 0, 0), 0);
  const ino_t inode = Inode(path);
  EXPECT_TRUE(file->Save(settings_, bounds_));
  EXPECT_NE(Inode(path), inode);
  EXPECT_EQ(SavedCount(path), "41");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u);
  EXPECT_EQ(st.st_gid, 0u);
}

// --- Litter ---

pid_t DeadPid() {
  pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A temporary file is judged by its age alone: its PID may live in another PID namespace or on
// another machine sharing the folder, and this process's own PID may be an earlier run's.
TEST_F(FileStoreTest, TemporariesOlderThanTenMinutesAreRemoved) {
  auto file = Loaded(kOriginal, path_);
  const std::string self = std::to_string(::getpid());
  const std::string dead = std::to_string(DeadPid());
  const std::vector<std::string> foreign = {"Zumbrelo.ini.tmp", "Zumbrelo.ini.tmpx-1",
                                            "Zumbrelo.ini.tmp1-", "Other.ini.tmp1-0",
                                            "Zumbrelo.ini.tmp" + dead + "-0.bak"};
  const std::vector<std::string> fresh = {"Zumbrelo.ini.tmp" + dead + "-0",
                                          "Zumbrelo.ini.tmp" + self + "-7"};
  const std::vector<std::string> old = {"Zumbrelo.ini.tmp" + dead + "-1",
                                        "Zumbrelo.ini.tmp" + self + "-8",
                                        "Zumbrelo.ini.tmp" + std::to_string(::getppid()) + "-3"};
  const std::time_t now = std::time(nullptr);
  auto age = [&](const std::string& name, std::chrono::seconds by) {
    WriteAll(dir_ / name, "half");
    const std::time_t then = now - by.count();
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimes((dir_ / name).c_str(), times), 0);
  };
  for (const std::string& name : foreign) age(name, std::chrono::hours{48});
  for (const std::string& name : fresh) age(name, std::chrono::minutes{9});
  for (const std::string& name : old) age(name, std::chrono::hours{48});
  age("Zumbrelo.ini.tmp" + dead + "-2", std::chrono::minutes{11});
  EXPECT_TRUE(file->Save(settings_, bounds_));
  std::set<std::string> expected(foreign.begin(), foreign.end());
  expected.insert(fresh.begin(), fresh.end());
  expected.insert("Zumbrelo.ini");
  EXPECT_EQ(Entries(), expected);
}

// --- The path of the moment ---

TEST_F(FileStoreTest, ThePathIsAskedAfreshForEveryLoadAndSave) {
  fs::path current = path_;
  SettingsFile file(SettingsPathSource([&] { return current.string(); }), messages_, '.');
  WriteAll(path_, kOriginal);
  ASSERT_TRUE(file.Load(settings_, bounds_));
  // The program's folder was renamed meanwhile.
  fs::create_directory(dir_ / "renamed");
  fs::rename(path_, dir_ / "renamed" / "Zumbrelo.ini");
  current = dir_ / "renamed" / "Zumbrelo.ini";
  settings_.CigsPerDay = 41;
  EXPECT_TRUE(file.Save(settings_, bounds_));
  EXPECT_EQ(SavedCount(current), "41");
  EXPECT_FALSE(fs::exists(path_));
}

TEST(SettingsPathNow, FollowsTheExecutable) {
  EXPECT_EQ(SettingsPathNow("/somewhere/else.ini"), SettingsPath());
  EXPECT_EQ(ExecutableSettingsPath()(), SettingsPath());
}

// --- Line breaks never reach the file ---

TEST_F(FileStoreTest, AValueWithALineBreakIsRefusedAndTheFileKept) {
  for (const char* captions : {"\"a\r\nb\",\"c\"", "\"a\rb\"", "\"a\nb\""}) {
    SCOPED_TRACE(captions);
    messages_.shown.clear();
    auto file = Loaded(kOriginal, path_);
    settings_.LabelCaptions = captions;
    EXPECT_FALSE(file->Save(settings_, bounds_));
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"e" + Sjis(Txt::SaveFailed)});
    EXPECT_EQ(ReadAll(path_), kOriginal);
  }
}

}  // namespace
}  // namespace zumbrelo
