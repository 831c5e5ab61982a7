// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A main window on a settings file of its own, and a settings dialog opened on it without a
// modal loop, so that keys and clicks can be sent from the test.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include "rules/SettingsInput.h"
#include "settings/CaptionList.h"
#include "ui/DialogOwner.h"
#include "ui/Unit1.h"
#include "ui/Unit2.h"
#include "ui/shared/MessageBox.h"

namespace zumbrelo {

// Readable failures for whole settings records.
inline void PrintTo(const TSettings& s, std::ostream* os) {
  *os << "{Start " << s.StartTime << ", Cigs " << s.CigsPerDay << ", Yens " << s.YensPerBox
      << ", Captions " << ::testing::PrintToString(s.LabelCaptions) << ", Hide " << s.HideWindow
      << ", BackAfter " << s.BackAfter << ", OnTop " << s.StayOnTop << ", Small " << s.TitleBarSmall
      << ", TaskBar " << s.TaskBarVisualize << "/" << s.TaskBarShowTime << ", Default "
      << ::testing::PrintToString(s.DefaultButton) << ", ClipCapt " << s.ClipCapt << ", BBS "
      << s.CopyToBBS << ", Exit " << s.ExitProgram << "}";
}

}  // namespace zumbrelo

namespace zumbrelo::dialogtest {

// A control of a dialog, found by its object name as a script finds it.
template <class T>
T* Named(const QObject* dialog, const char* name) {
  T* found = dialog ? dialog->findChild<T*>(QLatin1String(name)) : nullptr;
  EXPECT_NE(found, nullptr) << name;
  return found;
}

// An owner of the test's making: a bare window with a settings record of its own, fixed
// captions and a fixed clock, counting the confirmations.
class TestOwner : public QWidget, public DialogOwner {
 public:
  explicit TestOwner(TDateTime now) : now_(now) {}

  QWidget* DialogParent() override { return this; }
  const TSettings& DialogSettings() const override { return settings; }
  QString ShownCaption(int index) const override { return captions.value(index); }
  QString ShownClipCaption() const override { return clipCaption; }
  WindowBounds DialogOwnerBounds() const override {
    const QRect r = frameGeometry();
    return {r.x(), r.y(), r.width(), r.height()};
  }
  TDateTime Now() const override { return now_; }
  void DialogConfirmed(const TSettings& confirmed,
                       const std::vector<SettingsField>& fields) override {
    settings = confirmed;
    ++confirmations;
    changed = fields;
  }

  TSettings settings;
  QStringList captions;
  QString clipCaption;
  int confirmations = 0;
  std::vector<SettingsField> changed;

 private:
  TDateTime now_;
};

struct ShownMessage {
  QString text;
  char kind;
  QString caption;
};

// 2024-05-10 12:00, an ordinary day for the main window's clock.
inline constexpr TDateTime kNow = 45422.5;

class DialogFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    SetMsgBoxHook([this](const QString& text, char kind, const QString& caption) {
      messages_.push_back({text, kind, caption});
    });
    main_ = std::make_unique<TForm1>((dir_.path() + QStringLiteral("/Zumbrelo.ini")).toStdString(),
                                     [] { return kNow; });
    Form1 = main_.get();
    messages_.clear();
    // The slide's order of steps is what these tests check; a test acts while it runs with
    // AfterSteps(), and RealPace() restores its 20 ms pause for the one that acts on the clock.
    TForm2::SetCoverStepPause(std::chrono::milliseconds(0));
  }

  static void RealPace() { TForm2::SetCoverStepPause(std::chrono::milliseconds(20)); }

  // Runs `action` (unless `context` has gone) once pending events have been let run `steps`
  // more times: every step of a slide lets them run once, and an event posted while they run
  // waits for the next time, so the action lands inside a slide that starts right after this
  // call, `steps` steps into it, whatever the pause.
  static void AfterSteps(QObject* context, int steps, std::function<void()> action) {
    QMetaObject::invokeMethod(
        context,
        [context, steps, action = std::move(action)]() mutable {
          if (steps <= 1)
            action();
          else
            AfterSteps(context, steps - 1, std::move(action));
        },
        Qt::QueuedConnection);
  }

  void TearDown() override {
    RealPace();
    delete dialog_.data();
    Form2 = nullptr;
    Form1 = nullptr;
    main_.reset();
    SetMsgBoxHook(nullptr);
  }

  // Changes the settings, applies them to the main window (unless told not to) and opens a
  // dialog on them.
  TForm2* Open(const std::function<void(TSettings&)>& change = {}, bool apply = true) {
    if (change) change(Settings);
    if (apply) main_->ApplySettings();
    messages_.clear();
    dialog_ = new TForm2(*main_);
    Form2 = dialog_;
    dialog_->show();
    dialog_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_));
    return dialog_;
  }

  // Slides the cover fully open (the animation runs to its end inside the call).
  void OpenCover() {
    dialog_->PnlCoverClick();
    ASSERT_EQ(Named<TCoverPanel>(dialog_.data(), "PnlCover")->height(), 0);
  }

  // Sends a key to whatever has the focus now, as the keyboard does.
  static void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key, modifiers);
  }

  QList<QWidget*> Covered() const {
    TForm2* d = dialog_;
    return {Named<QLineEdit>(d, "EdY"),         Named<QLineEdit>(d, "EdM"),
            Named<QLineEdit>(d, "EdD"),         Named<QLineEdit>(d, "EdH"),
            Named<QLineEdit>(d, "EdN"),         Named<QPushButton>(d, "BtnNow"),
            Named<QLineEdit>(d, "EdCigPerDay"), Named<QLineEdit>(d, "EdYenPerBox")};
  }

  static bool IsTabStop(const QWidget* w) {
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
  }

  static void SetTexts(std::initializer_list<std::pair<QLineEdit*, QString>> texts) {
    for (const auto& [edit, text] : texts) edit->setText(text);
  }

  QTemporaryDir dir_;
  std::unique_ptr<TForm1> main_;
  QPointer<TForm2> dialog_;
  std::vector<ShownMessage> messages_;
};

}  // namespace zumbrelo::dialogtest
