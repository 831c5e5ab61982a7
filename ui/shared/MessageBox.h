// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes, their test hook, and the error guard of every handler.
#pragma once

#include <functional>

#include <QString>

class QWidget;

namespace zumbrelo {

// A modal message box with one OK button, stay-on-top, the icon of its kind ('e' error,
// 'i' information, other: none) and the caption.
void MsgBox(const QString& text, char kind, const QString& caption = QStringLiteral("Zumbrelo"));

// Tests replace the box: the hook records it and the box counts as answered at once.
using MsgBoxHook = std::function<void(const QString& text, char kind, const QString& caption)>;
void SetMsgBoxHook(MsgBoxHook hook);

// A modal question with the buttons はい and いいえ (いいえ the default, Escape answers it); true
// for はい. The test hook answers it instead.
bool AskYesNo(const QString& text, QWidget* parent = nullptr,
              const QString& caption = QStringLiteral("Zumbrelo"));
using AskHook = std::function<bool(const QString& text)>;
void SetAskHook(AskHook hook);

// The default error display: the error's text, a period when its last character sorts after
// ".", the current application title as caption, the error icon.
void ShowDefaultError(const QString& message);
// The text that the default error display shows for an error message.
QString DefaultErrorText(const QString& message);

// Runs a handler's body; an escaping error goes to the default error display and the program
// goes on. Returns false when an error escaped.
bool Guarded(const std::function<void()>& body);

}  // namespace zumbrelo
