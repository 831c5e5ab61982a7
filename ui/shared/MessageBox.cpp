// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/MessageBox.h"

#include <exception>
#include <utility>

#include <QMessageBox>
#include <QPushButton>

#include "base/Texts.h"
#include "settings/FileStore.h"
#include "ui/platform/WindowGlue.h"
#include "ui/shared/AppTitle.h"
#include "ui/shared/Text.h"

namespace zumbrelo {
namespace {

// Built on the first call and returned by reference, so the setter and MsgBox work on the same
// object. It stays empty, and so tests false, until a hook is set.
MsgBoxHook& Hook() {
  static MsgBoxHook hook;
  return hook;
}

AskHook& Asking() {
  static AskHook hook;
  return hook;
}

}  // namespace

// Passing an empty hook brings the real question box back.
void SetAskHook(AskHook hook) {
  Asking() = std::move(hook);
}

bool AskYesNo(const QString& text, QWidget* parent, const QString& caption) {
  // With a hook set no widget is created, and parent and caption go unused.
  if (Asking()) return Asking()(text);
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, parent);
  QPushButton* yes = box.addButton(FromSjis(Sjis(Txt::Yes)), QMessageBox::YesRole);
  QPushButton* no = box.addButton(FromSjis(Sjis(Txt::No)), QMessageBox::NoRole);
  yes->setObjectName(QStringLiteral("Yes"));
  no->setObjectName(QStringLiteral("No"));
  box.setDefaultButton(no);
  box.setEscapeButton(no);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  // Asking for the id creates the native window, so the property can be set before the box first
  // appears.
  box.winId();
  Glue().SetTextProperty(&box, "_ZUMBRELO_MESSAGE", text);
  box.show();
  // Must come before exec(), which blocks until the box is answered.
  Glue().Activate(&box);
  box.exec();
  // Escape counts as a click on the No button, so it gives false.
  return box.clickedButton() == yes;
}

void SetMsgBoxHook(MsgBoxHook hook) {
  Hook() = std::move(hook);
}

void MsgBox(const QString& text, char kind, const QString& caption) {
  if (Hook()) {
    Hook()(text, kind, caption);
    return;
  }
  QMessageBox::Icon icon = kind == 'e'   ? QMessageBox::Critical
                           : kind == 'i' ? QMessageBox::Information
                                         : QMessageBox::NoIcon;
  QMessageBox box(icon, caption, text, QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.winId();
  // The text as a window property so scripts can read what the user was told.
  Glue().SetTextProperty(&box, "_ZUMBRELO_MESSAGE", text);
  box.show();
  Glue().Activate(&box);
  box.exec();
}

QString DefaultErrorText(const QString& message) {
  // "abc" becomes "abc."; "abc." and "abc)" stay as they are, since neither "." nor ")" sorts
  // after ".". The empty test comes first because back() needs a character.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowDefaultError(const QString& message) {
  MsgBox(DefaultErrorText(message), 'e', ApplicationTitle());
}

// Work done by the body before it threw is not undone. Handlers are tried in order, so
// SettingsError comes first to have its text decoded as CP932, not in the local encoding.
bool Guarded(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const SettingsError& e) {
    // The settings code keeps its texts, the file system's included, as CP932.
    ShowDefaultError(FromSjis(e.what()));
  } catch (const std::exception& e) {
    ShowDefaultError(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowDefaultError(QStringLiteral("Unknown error"));
  }
  return false;
}

}  // namespace zumbrelo
