// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/UiSupport.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <string>

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "settings/Cp932.h"
#include "settings/SettingsFile.h"
#include "ui/WindowGlue.h"

namespace zumbrelo {

QString FromSjis(const std::string& cp932) {
  return QString::fromStdString(Cp932ToUtf8(cp932));
}

std::string ToSjis(const QString& text) {
  return Utf8ToCp932(text.toStdString());
}

namespace {

// An empty hook, the state before SetMsgBoxHook is called, means that MsgBox shows a real box.
MsgBoxHook& Hook() {
  static MsgBoxHook hook;
  return hook;
}

QString& TitleText() {
  static QString title = QStringLiteral("Zumbrelo");
  return title;
}

// QPointer turns null when the widget is destroyed, so a title set after that is only stored.
QPointer<QWidget>& TitleWindow() {
  static QPointer<QWidget> window;
  return window;
}

}  // namespace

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
  // Creates the native window before it is shown, so the property can be set on it first.
  box.winId();
  // The text as a window property so scripts can read what the user was told.
  Glue().SetTextProperty(&box, "_ZUMBRELO_MESSAGE", text);
  box.show();
  Glue().Activate(&box);
  // Blocks in a nested event loop until the box is answered; timers keep firing meanwhile.
  box.exec();
}

QString DefaultErrorText(const QString& message) {
  // Compares one UTF-16 unit: "Disk full" ends in l (0x6C), above the period (0x2E), and gains
  // one; "Disk full." and "Failed!" (0x21) stay as they are.
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
  return message;
}

void ShowDefaultError(const QString& message) {
  MsgBox(DefaultErrorText(message), 'e', ApplicationTitle());
}

// An empty body throws std::bad_function_call, which is reported like other errors.
// TForm1::closeEvent relies on the result to keep the window open after a failed save.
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

QString ApplicationTitle() {
  return TitleText();
}

void SetApplicationTitle(const QString& title) {
  // Stored unescaped, since ApplicationTitle also supplies message box captions.
  TitleText() = title;
  if (QWidget* window = TitleWindow()) {
    // Qt reads "[*]" in a title as the place of the modified mark and drops it; doubled it
    // stands for itself.
    QString shown = title;
    shown.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    window->setWindowTitle(shown);
    window->setWindowIconText(shown);
  }
}

void SetTitleWindow(QWidget* window) {
  TitleWindow() = window;
  // A newly attached window takes over the title set so far.
  if (window) SetApplicationTitle(TitleText());
}

char DecimalSeparator() {
  const QString point = QLocale::system().decimalPoint();
  // Accepts printable ASCII except the space: "," passes, while U+066B falls back to the period.
  if (point.size() == 1 && point.front().unicode() > 0x20 && point.front().unicode() < 0x7F)
    return static_cast<char>(point.front().unicode());
  return '.';
}

namespace {

QFont MakeFont(const QString& named, const QString& installed, int pixels) {
  QStringList families;
  if (QFontDatabase::hasFamily(named)) families << named;
  families << installed;
  QFont font;
  font.setFamilies(families);
  font.setPixelSize(pixels);
  return font;
}

}  // namespace

const QFont& ProportionalFont() {
  // Built on the first call, which needs the application object to exist because the font database
  // is queried.
  static const QFont font =
      MakeFont(QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), 12);
  return font;
}

const QFont& FixedFont() {
  static const QFont font = [] {
    QFont f = MakeFont(QStringLiteral("ＭＳ ゴシック"), QStringLiteral("IPAGothic"), 13);
    f.setFixedPitch(true);
    // The hint steers Qt to a monospaced substitute when neither family is found.
    f.setStyleHint(QFont::Monospace);
    return f;
  }();
  return font;
}

void FitLabelWidth(QLabel* label, int designedWidth) {
  // Measures the current text and font, so both must be set first: with a designed width of 72, a
  // text 90 wide gives 90 and one 40 wide gives 72.
  label->resize(std::max(designedWidth, label->fontMetrics().horizontalAdvance(label->text())),
                label->height());
}

}  // namespace zumbrelo
