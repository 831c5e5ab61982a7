#pragma once

#include <QWidget>

#include "counter/Tick.h"
#include "settings/SettingsFile.h"
#include "settings/Settings.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QProgressBar;
class QTimer;

namespace zumbrelo {

// The main window: the counter, its two buttons and the settings it owns for the whole run.
class TForm1 : public QWidget {
  Q_OBJECT
 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Brings captions, default button, clip caption, stay-on-top, title bar and task-bar entry
  // into line with Settings.
  void ApplySettings();

  // Form1.Caption: the program's own value (the window title may show the elapsed time).
  const QString& Caption() const { return caption_; }
  // Caption of LblByeTimes (1), LblFreeCigs (2), LblFreeYens (3), LblLongerLife (4).
  QString LabelCaption(int index) const;
  QString ClipButtonCaption() const;

  // The settings dialog was confirmed with OK.
  void SettingsConfirmed();

  // Controls (named as in the form layout).
  QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
  QLabel *LblByeTimes = nullptr, *LblFreeCigs = nullptr, *LblFreeYens = nullptr,
         *LblLongerLife = nullptr;
  QPushButton *BtnGoConf = nullptr, *BtnClip = nullptr;
  QProgressBar *Progress1D = nullptr, *Progress3Ds = nullptr;
  QTimer* Timer1 = nullptr;

 public slots:
  void BtnGoConfClick();
  void BtnClipClick();
  void Timer1Timer();

 private:
  QString caption_;
};

// Module state of the main window's unit.
extern TSettings Settings;
extern TickState Tick;
extern TForm1* Form1;

}  // namespace zumbrelo
