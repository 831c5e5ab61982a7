// SPDX-License-Identifier: GPL-3.0-or-later
// The floor the program is measured against: one plain Qt Widgets window of the counter's size
// with a 100 ms timer whose ticks do nothing. With "--text" it also shows one Japanese label and
// one edit in the two Gothic faces the program uses, which separates the cost of the font stack
// (fontconfig, FreeType, the faces) from the program's own.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("minimal_window"));
  window.resize(338, 83);
  if (app.arguments().contains(QStringLiteral("--text"))) {
    QFont proportional(QStringLiteral("IPAPGothic"));
    proportional.setPixelSize(12);
    window.setFont(proportional);
    auto* label = new QLabel(QStringLiteral("禁煙継続時間"), &window);
    label->move(4, 4);
    QFont fixed(QStringLiteral("IPAGothic"));
    fixed.setPixelSize(13);
    auto* edit = new QLineEdit(QStringLiteral("291.1215"), &window);
    edit->setFont(fixed);
    // Like the counter's edits: never focused, so no cursor blinks.
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setGeometry(108, 24, 77, 20);
  }
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [] {});
  timer.start(100);
  window.show();
  return app.exec();
}
