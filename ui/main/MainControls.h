// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls as its layout makes them: panels, labels, flat edits, bars, buttons.
#pragma once

#include <string>

#include <QString>

class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace zumbrelo {

class TButton;

// Each at its designed place (left, top, width, height) in its parent, named as in the layout.
QWidget* MakePanel(QWidget* parent, const char* name, int l, int t, int w, int h);
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                  int h);
QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    int h);
TButton* MakeButton(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    int h);
QProgressBar* MakeBar(QWidget* parent, const char* name, int max, int l, int t, int w, int h);

// A bar drawn as one band (smooth) or in segments.
void SetBarLook(QProgressBar* bar, bool smooth);
// An edit's text (CP932), touched only when it differs; a text too wide for the designed room
// may use every pixel between the frame lines and shows its leading digits.
void SetText(QLineEdit* edit, const std::string& text);

}  // namespace zumbrelo
