// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "settings/SettingsFile.h"

namespace zumbrelo {

// A fresh folder for each test, removed afterwards, with the settings file's path inside it.
class ScratchFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zumbrelo-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    path_ = dir_ / "Zumbrelo.ini";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_, path_;
};

// The messages of the settings code, each as its kind followed by its CP932 text.
class Recorded : public IMessages {
 public:
  void MsgBox(const std::string& text, char kind) override {
    shown.push_back(std::string(1, kind) + text);
  }
  std::vector<std::string> shown;
};

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zumbrelo
