// SPDX-License-Identifier: GPL-3.0-or-later
// User-interface support: text conversion, message boxes, the error guard, fonts, the title.
#pragma once

#include <functional>
#include <string>

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace zumbrelo {

// CP932 bytes <-> Qt text, the one conversion at the UI edge.
QString FromSjis(const std::string& cp932);
std::string ToSjis(const QString& text);

// A modal message box with one OK button, stay-on-top, the icon of its kind ('e' error,
// 'i' information, other: none) and the caption.
void MsgBox(const QString& text, char kind, const QString& caption = QStringLiteral("Zumbrelo"));

// Tests replace the box: the hook records it and the box counts as answered at once.
using MsgBoxHook = std::function<void(const QString& text, char kind, const QString& caption)>;
void SetMsgBoxHook(MsgBoxHook hook);

// The default error display: the error's text, a period when its last character sorts after
// ".", the current application title as caption, the error icon.
void ShowDefaultError(const QString& message);
// The text that the default error display shows for an error message.
QString DefaultErrorText(const QString& message);

// Runs a handler's body; an escaping error goes to the default error display and the program
// goes on. Returns false when an error escaped.
bool Guarded(const std::function<void()>& body);

// The application title. On X11 the main window carries the task-bar entry, so the title is
// shown as that window's title (_NET_WM_NAME and _NET_WM_ICON_NAME).
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
// The window that shows the application title; nullptr detaches it.
void SetTitleWindow(QWidget* window);

// The locale's decimal separator for the core: '.' when it is not a single ASCII character.
char DecimalSeparator();

// The two faces of the windows, each built once: the proportional Gothic (12 pixels) and the
// fixed-pitch one (13 pixels). The named face comes first only where it is installed, since
// asking for a missing family makes Qt search every font again.
const QFont& ProportionalFont();
const QFont& FixedFont();

// A label keeps its designed width but grows to the width of its text: the designed width fits
// the designed face, and a wider substitute face must not cut the text off.
void FitLabelWidth(QLabel* label, int designedWidth);

}  // namespace zumbrelo
