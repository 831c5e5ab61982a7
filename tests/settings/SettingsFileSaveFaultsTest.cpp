// SPDX-License-Identifier: GPL-3.0-or-later
// Save faults beyond one failing step: a failure at every single write of a chunked save, short
// writes that must be completed rather than cut, a failure at every step over a symbolic link
// and over a file that vanished during the run, and no descriptor or temporary file left behind.
#include <dirent.h>
#include <unistd.h>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/Cp932.h"
#include "settings/IniDocument.h"
#include "settings/SettingsFile.h"
#include "tests/settings/SaveStepFaults.h"
#include "tests/settings/ScratchFolder.h"

namespace zumbrelo {
namespace {

namespace fs = std::filesystem;

// The save-failure message as the user reads it.
const std::string kSaveFailed = Utf8ToCp932("設定を保存できませんでした。");

std::set<std::string> OpenDescriptors() {
  std::set<std::string> fds;
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    fds.insert(e.path().filename().string() + ">" + fs::read_symlink(e.path(), ec).string());
  }
  return fds;
}

// Hand-edited file with lines the program does not own, so a partial write would show.
const std::string kOriginal =
    "[Own]\r\nfirst=1\r\n[MainWindow]\r\nX=10\r\nfree text\r\n[Prof]\r\nStart=38355.5\r\n"
    "CigsPerDay=3\r\nYensPerBox=300\r\n[Visual]\r\nLabelCaptions=\"a\",\"b\",\"c\",\"d\",\"e\"\r\n"
    "[Last]\r\nz=26\r\n\r\n";

class RobustSave : public ScratchFolderTest {
 protected:
  // Loads the original text; the settings then differ from the file so every save rewrites it.
  std::unique_ptr<SettingsFile> Loaded(const fs::path& path) {
    auto file = std::make_unique<SettingsFile>(path.string(), messages_, '.');
    EXPECT_TRUE(file->Load(settings_, bounds_));
    settings_.CigsPerDay = 40;
    settings_.StartTime = 38400.25;
    return file;
  }
  void WriteOriginal(const fs::path& path) { std::ofstream(path, std::ios::binary) << kOriginal; }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  // The text a save without faults writes, from a second folder.
  std::string GoodSave() {
    fs::path other = dir_ / "good";
    fs::create_directory(other);
    WriteOriginal(other / "Zumbrelo.ini");
    auto file = Loaded(other / "Zumbrelo.ini");
    EXPECT_TRUE(file->Save(settings_, bounds_));
    std::string text = ReadAll(other / "Zumbrelo.ini");
    fs::remove_all(other);
    messages_.shown.clear();
    return text;
  }
  // One failing save: false, the save-failure message once, the file byte for byte, nothing
  // left in the folder, no descriptor left open.
  void ExpectFailedSave(SettingsFile& file, std::unique_ptr<SaveStepFaults> faults,
                        const std::set<std::string>& entries) {
    messages_.shown.clear();
    auto before = OpenDescriptors();
    file.SetSaveSteps(std::move(faults));
    EXPECT_FALSE(file.Save(settings_, bounds_));
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"e" + kSaveFailed});
    EXPECT_EQ(ReadAll(path_), kOriginal);
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(OpenDescriptors(), before);
  }

  Recorded messages_;
  TSettings settings_;
  WindowBounds bounds_;
};

// Writes of chunk bytes at most, the failAt-th of which fails with error (0: writes nothing).
std::unique_ptr<SaveStepFaults> FailingWrite(int error, std::size_t chunk, int failAt) {
  return Faulty(
      {.step = SaveStepFaults::Step::Write, .error = error, .chunk = chunk, .failAt = failAt});
}

TEST_F(RobustSave, FailureAtEveryWriteLeavesTheOldFile) {
  const std::string good = GoodSave();
  constexpr std::size_t kChunk = 37;
  const int writes = static_cast<int>((good.size() + kChunk - 1) / kChunk);
  ASSERT_GT(writes, 3);
  for (int error : {EIO, EFBIG}) {
    for (int failAt = 1; failAt <= writes; ++failAt) {
      SCOPED_TRACE("error " + std::to_string(error) + " at write " + std::to_string(failAt));
      WriteOriginal(path_);
      auto file = Loaded(path_);
      ExpectFailedSave(*file, FailingWrite(error, kChunk, failAt), {"Zumbrelo.ini"});
    }
  }
}

// A full disk or quota stops the temporary file; the file itself is then rewritten in place,
// where the blocks it holds already may be enough.
TEST_F(RobustSave, AFullDiskAtTheTemporaryFileRewritesInPlace) {
  const std::string good = GoodSave();
  constexpr std::size_t kChunk = 37;
  const int writes = static_cast<int>((good.size() + kChunk - 1) / kChunk);
  for (int error : {ENOSPC, EDQUOT, 0 /* no progress, no error */}) {
    for (int failAt = 1; failAt <= writes; ++failAt) {
      SCOPED_TRACE("error " + std::to_string(error) + " at write " + std::to_string(failAt));
      WriteOriginal(path_);
      struct stat before {};
      ASSERT_EQ(::stat(path_.c_str(), &before), 0);
      auto file = Loaded(path_);
      file->SetSaveSteps(FailingWrite(error, kChunk, failAt));
      messages_.shown.clear();
      EXPECT_TRUE(file->Save(settings_, bounds_));
      EXPECT_TRUE(messages_.shown.empty());
      EXPECT_EQ(ReadAll(path_), good);
      struct stat after {};
      ASSERT_EQ(::stat(path_.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(Entries(), std::set<std::string>{"Zumbrelo.ini"});
    }
  }
}

TEST_F(RobustSave, ShortWritesAreCompletedNotCut) {
  const std::string good = GoodSave();
  for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, good.size() - 1}) {
    SCOPED_TRACE("chunk " + std::to_string(chunk));
    WriteOriginal(path_);
    auto file = Loaded(path_);
    file->SetSaveSteps(Faulty({.chunk = chunk}));
    messages_.shown.clear();
    EXPECT_TRUE(file->Save(settings_, bounds_));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(ReadAll(path_), good);
    EXPECT_EQ(Entries(), std::set<std::string>{"Zumbrelo.ini"});
  }
}

using Step = SaveStepFaults::Step;
const Step kEverySteps[] = {Step::Open, Step::Write, Step::Sync, Step::Close, Step::Rename};

std::unique_ptr<SaveStepFaults> FailingAt(Step step) {
  return Faulty({.step = step});
}

TEST_F(RobustSave, AFailedSaveCostsNothingAndTheNextSaveWorks) {
  const std::string good = GoodSave();
  for (Step step : kEverySteps) {
    SCOPED_TRACE(static_cast<int>(step));
    WriteOriginal(path_);
    auto file = Loaded(path_);
    ExpectFailedSave(*file, FailingAt(step), {"Zumbrelo.ini"});
    // The same document object saves normally afterwards.
    file->SetSaveSteps(std::make_unique<SaveSteps>());
    messages_.shown.clear();
    EXPECT_TRUE(file->Save(settings_, bounds_));
    EXPECT_TRUE(messages_.shown.empty());
    EXPECT_EQ(ReadAll(path_), good);
  }
}

TEST_F(RobustSave, FailuresThroughASymbolicLinkLeaveLinkAndTargetAlone) {
  fs::path target = dir_ / "real.ini";
  for (Step step : kEverySteps) {
    SCOPED_TRACE(static_cast<int>(step));
    fs::remove(path_);
    WriteOriginal(target);
    fs::create_symlink("real.ini", path_);
    auto file = Loaded(path_);
    ExpectFailedSave(*file, FailingAt(step), {"Zumbrelo.ini", "real.ini"});
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(fs::read_symlink(path_), "real.ini");
  }
}

TEST_F(RobustSave, FailuresAfterTheFileVanishedLeaveNoFileBehind) {
  for (Step step : kEverySteps) {
    SCOPED_TRACE(static_cast<int>(step));
    WriteOriginal(path_);
    auto file = Loaded(path_);
    fs::remove(path_);
    messages_.shown.clear();
    file->SetSaveSteps(FailingAt(step));
    EXPECT_FALSE(file->Save(settings_, bounds_));
    EXPECT_EQ(messages_.shown, std::vector<std::string>{"e" + kSaveFailed});
    EXPECT_TRUE(Entries().empty());
  }
}

}  // namespace
}  // namespace zumbrelo
