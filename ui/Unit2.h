#pragma once

#include <cstdint>

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QList>
#include <QString>
#include <QStringList>

#include "counter/SettingsInput.h"

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace zumbrelo {

class TForm1;

// A group frame in the classic look: the frame's top line runs through the middle of the
// caption, which starts 8 pixels from the left edge.
class TGroupBox : public QGroupBox {
  Q_OBJECT
 public:
  TGroupBox(const QString& caption, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A framed group of radio items laid out one below the other; ItemIndex is -1 when none is
// selected.
class TRadioGroup : public TGroupBox {
  Q_OBJECT
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

  int ItemIndex() const;
  void SetItemIndex(int index);
  int Count() const { return static_cast<int>(items_.size()); }
  QRadioButton* Item(int index) const { return items_.at(index); }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ArrangeItems();
  void UpdateTabStops();

  QButtonGroup* group_;
  QList<QRadioButton*> items_;
};

// A borderless panel with a centred caption whose "&X" shows X underlined; clicked on a left
// press and release inside it. The caption is drawn, not a shortcut, so Alt+X is left to the
// dialog.
class TCoverPanel : public QFrame {
  Q_OBJECT
 public:
  TCoverPanel(const QString& caption, QWidget* parent);
  QLabel* CaptionLabel() const { return caption_; }

 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QLabel* caption_;
  bool pressed_ = false;
};

// The modal settings dialog with its sliding cover over the start time and the smoking profile.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(TForm1* owner);
  ~TForm2() override;

  // Controls, named as in the form layout.
  TCoverPanel* PnlCover = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
         *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr,
         *Label13 = nullptr, *Label14 = nullptr, *Label15 = nullptr;
  QLineEdit *EdY = nullptr, *EdM = nullptr, *EdD = nullptr, *EdH = nullptr, *EdN = nullptr;
  QPushButton* BtnNow = nullptr;
  QLineEdit *EdCigPerDay = nullptr, *EdYenPerBox = nullptr;
  QFrame* Panel1 = nullptr;
  QLineEdit *EdCaptTitle = nullptr, *EdCaptTime = nullptr, *EdCaptCig = nullptr,
            *EdCaptYen = nullptr, *EdCaptLife = nullptr;
  QPushButton* BtSetMaratDef = nullptr;
  QFrame* Panel2 = nullptr;
  TGroupBox* GroupHide = nullptr;
  QCheckBox* ChkBoxHide = nullptr;
  QLineEdit* EdShowAgain = nullptr;
  QLabel* LbShowAgain = nullptr;
  QCheckBox *ChkBoxOnTop = nullptr, *ChkBoxSmallTitle = nullptr, *ChkBoxShowTaskBarVis = nullptr,
            *ChkBoxShowTaskBarTime = nullptr;
  TRadioGroup *RadioGroupDefButton = nullptr, *RadioGroupClipBtnCapt = nullptr;
  QCheckBox *CbClip2ch = nullptr, *CbCopyAndExit = nullptr;
  QPushButton *ButtonDlgOK = nullptr, *ButtonDlgCancel = nullptr;

  // Event handlers.
  void FormCreate();
  void PnlCoverClick();
  void FormMouseUp();
  void FormKeyUp(int key, Qt::KeyboardModifiers shift);
  void BtnNowClick();
  void EdHKeyPress(QChar& key);
  void BtSetMaratDefClick();
  void ChkBoxHideClick();
  void ChkBoxShowTaskBarVisClick();
  void ButtonDlgOKClick();
  void ButtonDlgCancelClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void CreateControls();
  void SetTabOrder();
  void ShowStartTime(TDateTime value);
  void SettingsToDialog();
  bool DialogToSettings();
  void SetStartTabStops(bool value);
  void RecoverAfterDateMessage();
  void SetCoverHeight(int height);
  bool OverBareSurface(const QMouseEvent* event) const;

  DialogFields ReadFields() const;
  void WriteStartTime(const DialogFields& fields);

  bool pressedOnSurface_ = false;  // the last press went to the dialog's bare surface
};

extern TForm2* Form2;
// 0 while the cover opens, 1 while it closes, 2 when no animation runs.
extern std::uint8_t CoverState;

}  // namespace zumbrelo
