// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog (TForm2), which works through the window it is opened for.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include <QDialog>
#include <QFrame>
#include <QPointer>

#include "rules/SettingsInput.h"
#include "ui/DialogOwner.h"
#include "ui/shared/ClassicControls.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zumbrelo {

// The modal settings dialog with its sliding cover over the start time and the smoking profile.
class TForm2 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm2(DialogOwner& owner);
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

  // Closes the dialog with the result; while the cover slides, once the slide has returned.
  void done(int result) override;
  // Centred over the owner's outer bounds, then kept on the owner's screen.
  void PlaceOverOwner();
  // The pause after each step of the cover's slide, 20 ms unless a test shortens it.
  static void SetCoverStepPause(std::chrono::milliseconds pause);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void CreateControls();
  void SetAccessibleNames();
  void SetTabOrder();
  void ShowStartTime(TDateTime value);
  void SettingsToDialog();
  // The settings that the fields give, or nothing after a message.
  std::optional<TSettings> DialogToSettings();
  void SetStartTabStops(bool value);
  void RecoverAfterDateMessage();
  void SetCoverHeight(int height);
  bool OverBareSurface(const QMouseEvent* event) const;

  DialogFields ReadFields() const;
  DialogFields filled_;  // the controls as filled, to tell what the user changed
  void WriteStartTime(const DialogFields& fields);

  DialogOwner& owner_;
  // Counts the running slides of the cover for as long as it lives.
  class Sliding {
   public:
    explicit Sliding(TForm2* dialog);
    ~Sliding();
    Sliding(const Sliding&) = delete;
    Sliding& operator=(const Sliding&) = delete;

   private:
    QPointer<TForm2> dialog_;
  };

  bool pressedOnSurface_ = false;  // the last left press went to the dialog's bare surface
  int slides_ = 0;
  std::optional<int> pendingResult_;  // a close asked for while the cover slid
};

extern TForm2* Form2;
// What the cover does: opening, closing, or no animation running.
enum class TCoverState : std::uint8_t { Opening = 0, Closing = 1, Idle = 2 };
extern TCoverState CoverState;

}  // namespace zumbrelo
