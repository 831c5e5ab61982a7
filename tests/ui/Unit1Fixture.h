// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window on a settings file of its own in a temporary folder, with a clock that the
// test sets and message boxes recorded instead of shown.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include "base/Cp932.h"
#include "settings/SettingsFile.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/shared/AppTitle.h"
#include "ui/shared/MessageBox.h"

namespace zumbrelo::mainwindowtest {

struct ShownMessage {
  QString text;
  char kind;
  QString caption;
};

// 2023-03-15 00:00, a midnight start for the counter.
inline constexpr TDateTime kStart = 45000.0;

// A time a few tenths of a millisecond past the whole second, clear of rounding at the second.
inline TDateTime Elapsed(int days, int hours, int minutes, int seconds) {
  return kStart + days + (hours * 3600 + minutes * 60 + seconds + 0.0004) / 86400.0;
}

// The default settings file with some keys changed (values in UTF-8).
class IniText {
 public:
  IniText() : text_(DefaultSettingsText()) {}
  IniText& Set(const std::string& key, const std::string& value) {
    const std::string head = "\r\n" + key + "=";
    const std::size_t at = text_.find(head);
    EXPECT_NE(at, std::string::npos) << key;
    if (at == std::string::npos) return *this;
    const std::size_t begin = at + head.size();
    const std::size_t end = text_.find("\r\n", begin);
    text_.replace(begin, end - begin, Utf8ToCp932(value));
    return *this;
  }
  // A key that the default file leaves out, as the line after the line of `after`.
  IniText& Add(const std::string& after, const std::string& key, const std::string& value) {
    const std::size_t at = text_.find("\r\n" + after + "=");
    EXPECT_NE(at, std::string::npos) << after;
    if (at == std::string::npos) return *this;
    text_.insert(text_.find("\r\n", at + 2) + 2, key + "=" + Utf8ToCp932(value) + "\r\n");
    return *this;
  }
  const std::string& Bytes() const { return text_; }

 private:
  std::string text_;
};

class MainWindowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetApplicationTitle(QStringLiteral("Zumbrelo"));
    SetMsgBoxHook([this](const QString& text, char kind, const QString& caption) {
      messages_.push_back({text, kind, caption});
    });
  }

  void TearDown() override {
    form_.reset();
    SetMsgBoxHook(nullptr);
  }

  std::string IniPath() const {
    return (dir_.path() + QStringLiteral("/Zumbrelo.ini")).toStdString();
  }

  void WriteIni(const IniText& ini) {
    std::ofstream out(IniPath(), std::ios::binary | std::ios::trunc);
    out << ini.Bytes();
  }

  std::string ReadIni() const {
    std::ifstream in(IniPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Creates the window on the given settings (FormCreate runs), messages of the creation kept.
  TForm1& Create(const IniText& ini = IniText()) {
    WriteIni(ini);
    return CreateOn(IniPath());
  }

  TForm1& CreateOn(const std::string& path) {
    form_.reset();  // one main window at a time, as in the program
    form_ = std::make_unique<TForm1>(path, [this] { return now_; });
    return *form_;
  }

  // Shows the window as the main block does and waits until it is on the screen.
  void Show() {
    form_->ShowForm();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    // The offscreen platform gives windows a frame too; wait until the window is fitted to it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form_->Placing(); }, 3000));
  }

  // One tick of Timer1 at the given time.
  void TickAt(TDateTime now) {
    now_ = now;
    form_->Timer1Timer();
  }

  TForm1& W() { return *form_; }

  QTemporaryDir dir_;
  std::vector<ShownMessage> messages_;
  TDateTime now_ = kStart;
  std::unique_ptr<TForm1> form_;
};

}  // namespace zumbrelo::mainwindowtest
