// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsKeeper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/Cp932.h"
#include "tests/settings/ScratchFolder.h"

namespace zumbrelo {
namespace {

namespace fs = std::filesystem;

class RecordedUtf8 : public IMessages {
 public:
  void MsgBox(const std::string& text, char) override { shown.push_back(Cp932ToUtf8(text)); }
  std::vector<std::string> shown;
};

// A keeper on a file of its own whose path the test may turn into a folder (a save then fails).
class SettingsKeeperTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    keeper_ = std::make_unique<SettingsKeeper>([this] { return path_.string(); }, messages_, '.');
  }

  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& bytes) const {
    std::ofstream(path_, std::ios::binary | std::ios::trunc) << bytes;
  }
  // Loads the default file, then drops the creation notice.
  void LoadDefault() {
    ASSERT_TRUE(keeper_->Load(settings_, bounds_));
    messages_.shown.clear();
  }
  void BreakThePath() {
    fs::remove(path_);
    fs::create_directory(path_);
  }

  RecordedUtf8 messages_;
  std::unique_ptr<SettingsKeeper> keeper_;
  TSettings settings_;
  WindowBounds bounds_;
};

TEST_F(SettingsKeeperTest, AtExitOnlyAChangeSinceTheLastLoadOrSaveIsWritten) {
  LoadDefault();
  // Another writer's bytes stand in the file: a save would merge them away (the notice line).
  const std::string theirs = Read() + "; another copy was here\r\n";
  const auto untouched = [&] { return Read() == theirs; };
  struct Case {
    const char* what;
    void (*change)(TSettings&, WindowBounds&);
    bool written;
  } const cases[] = {
      {"nothing changed", [](TSettings&, WindowBounds&) {}, false},
      {"a setting", [](TSettings& s, WindowBounds&) { s.CigsPerDay = 7; }, true},
      {"the place", [](TSettings&, WindowBounds& b) { b.X += 1; }, true},
      {"the size", [](TSettings&, WindowBounds& b) { b.H -= 1; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write(theirs);
    TSettings settings = settings_;
    WindowBounds bounds = bounds_;
    c.change(settings, bounds);
    EXPECT_EQ(keeper_->ChangedSinceSaved(settings, bounds), c.written);
    keeper_->SaveIfChanged(settings, bounds);
    EXPECT_EQ(untouched(), !c.written);
    EXPECT_TRUE(keeper_->QuietFailure().empty());
    // What was written is the new mark; going back to the loaded values is a change again.
    EXPECT_FALSE(keeper_->ChangedSinceSaved(settings, bounds));
    EXPECT_EQ(keeper_->ChangedSinceSaved(settings_, bounds_), c.written);
    if (c.written) keeper_->SaveQuietly(settings_, bounds_);
  }
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(SettingsKeeperTest, ALoudSaveMarksWhatItWroteAndAFailedOneDoesNot) {
  LoadDefault();
  settings_.YensPerBox = 500;
  ASSERT_TRUE(keeper_->Save(settings_, bounds_));
  EXPECT_FALSE(keeper_->ChangedSinceSaved(settings_, bounds_));
  settings_.YensPerBox = 600;
  BreakThePath();
  EXPECT_FALSE(keeper_->Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown, std::vector<std::string>{"設定を保存できませんでした。"});
  EXPECT_TRUE(keeper_->ChangedSinceSaved(settings_, bounds_));
}

TEST_F(SettingsKeeperTest, AQuietSaveShowsNothingTellsWhyAndGivesTheMessagesBack) {
  LoadDefault();
  settings_.CigsPerDay = 3;
  BreakThePath();
  EXPECT_FALSE(keeper_->SaveQuietly(settings_, bounds_));
  EXPECT_TRUE(messages_.shown.empty());
  EXPECT_NE(keeper_->QuietFailure().find(path_.string()), std::string::npos)
      << keeper_->QuietFailure();
  // At exit the same failure, then no failure once nothing is left to write.
  keeper_->SaveIfChanged(settings_, bounds_);
  EXPECT_FALSE(keeper_->QuietFailure().empty());
  fs::remove(path_);
  keeper_->SaveIfChanged(settings_, bounds_);
  EXPECT_TRUE(keeper_->QuietFailure().empty());
  EXPECT_FALSE(keeper_->ChangedSinceSaved(settings_, bounds_));
  // A loud save reports again.
  BreakThePath();
  settings_.CigsPerDay = 4;
  EXPECT_FALSE(keeper_->Save(settings_, bounds_));
  EXPECT_EQ(messages_.shown.size(), 1u);
}

TEST_F(SettingsKeeperTest, AfterALoadThatFailedTheUsersChangeIsWrittenAtExit) {
  BreakThePath();
  EXPECT_THROW(keeper_->Load(settings_, bounds_), SettingsError);
  // Nothing is known to be in the file, so anything may need writing.
  EXPECT_TRUE(keeper_->ChangedSinceSaved(settings_, bounds_));
  fs::remove(path_);
  Write("[Prof]\r\nCigsPerDay=20\r\n");
  settings_.CigsPerDay = 9;
  keeper_->Confirmed({&TSettings::CigsPerDay});
  keeper_->SaveIfChanged(settings_, bounds_);
  EXPECT_TRUE(keeper_->QuietFailure().empty()) << keeper_->QuietFailure();
  EXPECT_NE(Read().find("CigsPerDay=9\r\n"), std::string::npos) << Read();
  EXPECT_FALSE(keeper_->ChangedSinceSaved(settings_, bounds_));
}

}  // namespace
}  // namespace zumbrelo
