// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit2.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include "base/Texts.h"
#include "rules/WindowPlace.h"
#include "ui/platform/WindowGlue.h"
#include "ui/shared/Button.h"
#include "ui/shared/Controls.h"
#include "ui/shared/Fonts.h"
#include "ui/shared/MessageBox.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

TForm2* Form2 = nullptr;
TCoverState CoverState = TCoverState::Idle;

namespace {

QString CoverCaption() {
  return QStringLiteral("時刻設定 (&T)");
}

constexpr int kCoverMaxHeight = 90;
std::chrono::milliseconds coverStepPause(20);

bool IsTabStop(const QWidget* w) {
  return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus;
}

void SetTabStop(QWidget* w, bool on) {
  w->setFocusPolicy(on ? Qt::StrongFocus : Qt::ClickFocus);
}

// The program moves the focus as a Tab would: an edit entered so has its whole text selected,
// and typing replaces it.
void FocusControl(QWidget* w) {
  w->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                  int h) {
  auto* label = MakeControl<QLabel>(parent, name, l, t, w, h, text);
  label->setTextFormat(Qt::PlainText);
  FitLabelWidth(label, w);
  return label;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int l, int t, int w, int h, bool tabStop) {
  auto* edit = MakeControl<QLineEdit>(parent, name, l, t, w, h);
  SetTabStop(edit, tabStop);
  return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                        int h, bool tabStop) {
  auto* button = MakeControl<TButton>(parent, name, l, t, w, h, text);
  SetTabStop(button, tabStop);
  return button;
}

QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                        int h) {
  auto* box = MakeControl<QCheckBox>(parent, name, l, t, w, h, text);
  SetTabStop(box, true);
  return box;
}

QFrame* MakeLine(QWidget* parent, const char* name, int l, int t, int w, int h,
                 QFrame::Shadow shadow) {
  auto* line = MakeControl<QFrame>(parent, name, l, t, w, h);
  line->setFrameStyle(QFrame::Panel | shadow);
  line->setLineWidth(1);
  line->setFocusPolicy(Qt::NoFocus);
  return line;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TForm2::TForm2(DialogOwner& owner)
    : QDialog(owner.DialogParent(), Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      owner_(owner) {
  setObjectName(QStringLiteral("Form2"));
  setWindowTitle(QStringLiteral("Zumbrelo の設定"));
  setFont(ProportionalFont());
  setFixedSize(487, 523);
  setSizeGripEnabled(false);
  setModal(true);

  CreateControls();
  SetAccessibleNames();
  SetTabOrder();

  // The dialog previews the keys of all its controls (Alt+T acts on the release, the colon
  // in the hour edit on the press).
  qApp->installEventFilter(this);

  connect(PnlCover, &TCoverPanel::clicked, this, &TForm2::PnlCoverClick);
  connect(BtnNow, &QPushButton::clicked, this, &TForm2::BtnNowClick);
  connect(BtSetMaratDef, &QPushButton::clicked, this, &TForm2::BtSetMaratDefClick);
  connect(ChkBoxHide, &QCheckBox::toggled, this, &TForm2::ChkBoxHideClick);
  connect(ChkBoxShowTaskBarVis, &QCheckBox::toggled, this, &TForm2::ChkBoxShowTaskBarVisClick);
  connect(ButtonDlgOK, &QPushButton::clicked, this, &TForm2::ButtonDlgOKClick);
  connect(ButtonDlgCancel, &QPushButton::clicked, this, &TForm2::ButtonDlgCancelClick);

  FormCreate();
  EdCaptTitle->setFocus();
  PlaceOverOwner();
}

void TForm2::PlaceOverOwner() {
  QWidget* owner = owner_.DialogParent();
  if (owner == nullptr) return;
  // The dialog's own frame when the window manager tells it before the map; else the owner's,
  // which has the same decorations.
  winId();
  QMargins frame = owner->windowHandle() ? owner->windowHandle()->frameMargins() : QMargins();
  if (const std::optional<QMargins> own = Glue().RequestFrameExtents(this)) frame = *own;
  const WindowBounds ownerBounds = owner_.DialogOwnerBounds();
  const QPoint centre(ownerBounds.X + ownerBounds.W / 2, ownerBounds.Y + ownerBounds.H / 2);
  const QScreen* screen = QGuiApplication::screenAt(centre);
  if (screen == nullptr) screen = owner->screen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const WindowBounds place = CentredOver(
      ownerBounds, width() + frame.left() + frame.right(), height() + frame.top() + frame.bottom(),
      WindowBounds{area.x(), area.y(), area.width(), area.height()});
  setGeometry(place.X + frame.left(), place.Y + frame.top(), width(), height());
}

TForm2::~TForm2() {
  qApp->removeEventFilter(this);
  if (Form2 == this) Form2 = nullptr;
}

// Creation order is stacking order: the cover, created after the start-time controls, lies above
// them; the labels go beneath everything afterwards.
void TForm2::CreateControls() {
  Label1 = MakeLabel(this, "Label1", QStringLiteral("計時開始日時"), 16, 20, 72, 12);
  Label2 = MakeLabel(this, "Label2", QStringLiteral("年"), 152, 24, 12, 12);
  Label3 = MakeLabel(this, "Label3", QStringLiteral("月"), 208, 24, 12, 12);
  Label4 = MakeLabel(this, "Label4", QStringLiteral("日"), 264, 24, 12, 12);
  Label5 = MakeLabel(this, "Label5", QStringLiteral("時"), 332, 24, 12, 12);
  Label6 = MakeLabel(this, "Label6", QStringLiteral("分"), 388, 24, 12, 12);
  Label7 = MakeLabel(this, "Label7", QStringLiteral("１日の喫煙本数"), 16, 64, 80, 12);
  Label8 = MakeLabel(this, "Label8", QStringLiteral("本"), 174, 64, 12, 12);
  Label9 = MakeLabel(this, "Label9", QStringLiteral("煙草20本あたりの値段"), 224, 64, 115, 12);
  Label10 = MakeLabel(this, "Label10", QStringLiteral("円"), 408, 64, 12, 12);
  Label11 = MakeLabel(this, "Label11", QStringLiteral("タイトル"), 32, 130, 39, 12);
  Label12 = MakeLabel(this, "Label12", QStringLiteral("時間"), 32, 157, 24, 12);
  Label13 = MakeLabel(this, "Label13", QStringLiteral("本数"), 32, 182, 24, 12);
  Label14 = MakeLabel(this, "Label14", QStringLiteral("金額"), 32, 207, 24, 12);
  Label15 = MakeLabel(this, "Label15", QStringLiteral("寿命"), 32, 232, 24, 12);

  ButtonDlgOK = MakeButton(this, "ButtonDlgOK", QStringLiteral("OK"), 304, 485, 75, 25, true);
  ButtonDlgOK->setDefault(true);
  ButtonDlgCancel =
      MakeButton(this, "ButtonDlgCancel", QStringLiteral("キャンセル"), 386, 485, 75, 25, true);

  EdY = MakeEdit(this, "EdY", 116, 18, 35, 20, false);
  EdM = MakeEdit(this, "EdM", 172, 18, 35, 20, false);
  EdD = MakeEdit(this, "EdD", 228, 18, 35, 20, false);
  EdH = MakeEdit(this, "EdH", 296, 18, 35, 20, false);
  EdN = MakeEdit(this, "EdN", 352, 18, 35, 20, false);
  BtnNow = MakeButton(this, "BtnNow", QStringLiteral("現在日時"), 416, 19, 53, 20, false);
  EdCigPerDay = MakeEdit(this, "EdCigPerDay", 116, 60, 53, 20, false);
  EdYenPerBox = MakeEdit(this, "EdYenPerBox", 350, 60, 53, 20, false);
  Panel1 = MakeLine(this, "Panel1", 10, 108, 465, 3, QFrame::Sunken);
  EdCaptTitle = MakeEdit(this, "EdCaptTitle", 80, 126, 150, 20, true);
  EdCaptTime = MakeEdit(this, "EdCaptTime", 80, 153, 150, 20, true);
  EdCaptCig = MakeEdit(this, "EdCaptCig", 80, 178, 150, 20, true);
  EdCaptYen = MakeEdit(this, "EdCaptYen", 80, 203, 150, 20, true);
  EdCaptLife = MakeEdit(this, "EdCaptLife", 80, 228, 150, 20, true);
  BtSetMaratDef =
      MakeButton(this, "BtSetMaratDef", QStringLiteral("初期値 に戻す"), 272, 224, 105, 22, true);
  Panel2 = MakeLine(this, "Panel2", 44, 268, 391, 2, QFrame::Raised);

  GroupHide = new TGroupBox(QStringLiteral("\u3000\u3000\u3000\u3000\u3000"), this);
  GroupHide->setObjectName(QStringLiteral("GroupHide"));
  GroupHide->setGeometry(24, 288, 209, 53);
  LbShowAgain =
      MakeLabel(GroupHide, "LbShowAgain", QStringLiteral("秒 経過したら復帰"), 68, 27, 94, 12);
  LbShowAgain->setEnabled(false);
  ChkBoxHide = MakeCheckBox(GroupHide, "ChkBoxHide", QStringLiteral("ウィンドウを自動で隠す"), 12,
                            0, 141, 17);
  // It stands in the frame's caption line, so it paints its own background over the line.
  ChkBoxHide->setAutoFillBackground(true);
  EdShowAgain = MakeEdit(GroupHide, "EdShowAgain", 36, 22, 29, 20, true);
  EdShowAgain->setEnabled(false);

  RadioGroupDefButton =
      new TRadioGroup(QStringLiteral("デフォルトのボタン"),
                      {QStringLiteral("「設定」"), QStringLiteral("「クリップ」")}, this);
  RadioGroupDefButton->setObjectName(QStringLiteral("RadioGroupDefButton"));
  RadioGroupDefButton->setGeometry(24, 384, 133, 58);
  RadioGroupDefButton->SetItemIndex(0);
  CbClip2ch = MakeCheckBox(this, "CbClip2ch", QStringLiteral("クリップボードを HTML 対応にする"),
                           28, 460, 200, 17);
  CbCopyAndExit = MakeCheckBox(
      this, "CbCopyAndExit", QStringLiteral("コピーしたらプログラムを終了する"), 28, 484, 200, 17);
  RadioGroupClipBtnCapt = new TRadioGroup(
      QStringLiteral("「クリップ」ボタンのテキスト"),
      {QStringLiteral("ｸﾘｯﾌﾟ\u3000\u3000 （半角）"), QStringLiteral("クリップ\u3000（全角）")},
      this);
  RadioGroupClipBtnCapt->setObjectName(QStringLiteral("RadioGroupClipBtnCapt"));
  RadioGroupClipBtnCapt->setGeometry(184, 384, 181, 58);
  RadioGroupClipBtnCapt->SetItemIndex(0);
  ChkBoxOnTop = MakeCheckBox(this, "ChkBoxOnTop", QStringLiteral("ウィンドウを最前面に表示する"),
                             272, 288, 177, 17);

  PnlCover = new TCoverPanel(CoverCaption(), this);
  PnlCover->setObjectName(QStringLiteral("PnlCover"));
  PnlCover->setMaximumHeight(kCoverMaxHeight);
  PnlCover->setGeometry(8, 8, 471, 90);

  ChkBoxSmallTitle = MakeCheckBox(this, "ChkBoxSmallTitle", QStringLiteral("小さなタイトルバー"),
                                  272, 310, 121, 17);
  ChkBoxShowTaskBarTime =
      MakeCheckBox(this, "ChkBoxShowTaskBarTime", QStringLiteral("時間を表示"), 290, 352, 81, 17);
  ChkBoxShowTaskBarTime->setEnabled(false);
  ChkBoxShowTaskBarVis = MakeCheckBox(this, "ChkBoxShowTaskBarVis",
                                      QStringLiteral("タスクバーを使用する"), 272, 336, 133, 13);

  for (QLabel* label : {Label15, Label14, Label13, Label12, Label11, Label10, Label9, Label8,
                        Label7, Label6, Label5, Label4, Label3, Label2, Label1})
    label->lower();
  LbShowAgain->lower();
}

// The edits have no caption of their own: a screen reader reads each with the labels beside it,
// e.g. "計時開始日時 年". Buttons, check boxes and radio items read their own captions.
void TForm2::SetAccessibleNames() {
  const auto name = [](QWidget* edit, const QLabel* caption, const QLabel* unit = nullptr) {
    edit->setAccessibleName(unit ? caption->text() + QLatin1Char(' ') + unit->text()
                                 : caption->text());
  };
  name(EdY, Label1, Label2);
  name(EdM, Label1, Label3);
  name(EdD, Label1, Label4);
  name(EdH, Label1, Label5);
  name(EdN, Label1, Label6);
  name(EdCigPerDay, Label7, Label8);
  name(EdYenPerBox, Label9, Label10);
  name(EdCaptTitle, Label11);
  name(EdCaptTime, Label12);
  name(EdCaptCig, Label13);
  name(EdCaptYen, Label14);
  name(EdCaptLife, Label15);
  name(EdShowAgain, LbShowAgain);
  PnlCover->setAccessibleName(CoverCaption().remove(QLatin1Char('&')));
}

void TForm2::SetTabOrder() {
  // clang-format off
  const QList<QWidget*> chain = {
      EdY, EdM, EdD, EdH, EdN, BtnNow, EdCigPerDay, EdYenPerBox,
      EdCaptTitle, EdCaptTime, EdCaptCig, EdCaptYen, EdCaptLife, BtSetMaratDef,
      ChkBoxHide, EdShowAgain, ChkBoxOnTop, ChkBoxSmallTitle, ChkBoxShowTaskBarVis,
      ChkBoxShowTaskBarTime,
      RadioGroupDefButton->Item(0), RadioGroupDefButton->Item(1),
      RadioGroupClipBtnCapt->Item(0), RadioGroupClipBtnCapt->Item(1),
      CbClip2ch, CbCopyAndExit, ButtonDlgOK, ButtonDlgCancel};
  // clang-format on
  for (qsizetype i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ---------------------------------------------------------------------------------------------

void TForm2::FormCreate() {
  CoverState = TCoverState::Idle;
  SettingsToDialog();
}

DialogFields TForm2::ReadFields() const {
  DialogFields f;
  f.Year = ToSjis(EdY->text());
  f.Month = ToSjis(EdM->text());
  f.Day = ToSjis(EdD->text());
  f.Hour = ToSjis(EdH->text());
  f.Minute = ToSjis(EdN->text());
  f.CigPerDay = ToSjis(EdCigPerDay->text());
  f.YenPerBox = ToSjis(EdYenPerBox->text());
  f.Captions = {ToSjis(EdCaptTitle->text()), ToSjis(EdCaptTime->text()), ToSjis(EdCaptCig->text()),
                ToSjis(EdCaptYen->text()), ToSjis(EdCaptLife->text())};
  f.Hide = ChkBoxHide->isChecked();
  f.ShowAgain = ToSjis(EdShowAgain->text());
  f.OnTop = ChkBoxOnTop->isChecked();
  f.SmallTitle = ChkBoxSmallTitle->isChecked();
  f.TaskBarVis = ChkBoxShowTaskBarVis->isChecked();
  f.TaskBarTime = ChkBoxShowTaskBarTime->isChecked();
  f.DefButtonIndex = RadioGroupDefButton->ItemIndex();
  f.ClipCaptIndex = RadioGroupClipBtnCapt->ItemIndex();
  f.Clip2ch = CbClip2ch->isChecked();
  f.CopyAndExit = CbCopyAndExit->isChecked();
  return f;
}

void TForm2::WriteStartTime(const DialogFields& f) {
  EdY->setText(FromSjis(f.Year));
  EdM->setText(FromSjis(f.Month));
  EdD->setText(FromSjis(f.Day));
  EdH->setText(FromSjis(f.Hour));
  EdN->setText(FromSjis(f.Minute));
}

void TForm2::ShowStartTime(TDateTime value) {
  DialogFields f;
  zumbrelo::ShowStartTime(value, f);
  WriteStartTime(f);
}

void TForm2::SettingsToDialog() {
  CaptionTexts shown;
  for (std::size_t i = 0; i < shown.size(); ++i)
    shown[i] = ToSjis(owner_.ShownCaption(static_cast<int>(i)));
  const DialogFields f =
      zumbrelo::SettingsToDialog(owner_.DialogSettings(), shown, ToSjis(owner_.ShownClipCaption()));

  WriteStartTime(f);
  EdCigPerDay->setText(FromSjis(f.CigPerDay));
  EdYenPerBox->setText(FromSjis(f.YenPerBox));
  EdCaptTitle->setText(FromSjis(f.Captions[0]));
  EdCaptTime->setText(FromSjis(f.Captions[1]));
  EdCaptCig->setText(FromSjis(f.Captions[2]));
  EdCaptYen->setText(FromSjis(f.Captions[3]));
  EdCaptLife->setText(FromSjis(f.Captions[4]));
  ChkBoxHide->setChecked(f.Hide);
  EdShowAgain->setText(FromSjis(f.ShowAgain));
  // Ticking the task-bar box raises its click event, which enables the time box.
  ChkBoxOnTop->setChecked(f.OnTop);
  ChkBoxSmallTitle->setChecked(f.SmallTitle);
  ChkBoxShowTaskBarVis->setChecked(f.TaskBarVis);
  ChkBoxShowTaskBarTime->setChecked(f.TaskBarTime);
  RadioGroupDefButton->SetItemIndex(f.DefButtonIndex);
  RadioGroupClipBtnCapt->SetItemIndex(f.ClipCaptIndex);
  CbClip2ch->setChecked(f.Clip2ch);
  CbCopyAndExit->setChecked(f.CopyAndExit);
  filled_ = ReadFields();
}

// Every field is converted and checked before anything is stored: a date message or a
// conversion error leaves the settings as they were.
std::optional<TSettings> TForm2::DialogToSettings() {
  DialogOutcome outcome = zumbrelo::DialogToSettings(ReadFields(), owner_.DialogSettings());
  switch (outcome.kind) {
    case DialogOutcome::Stored: return std::move(outcome.settings);
    case DialogOutcome::DateMessage:
      MsgBox(FromSjis(outcome.message), 'e', QStringLiteral("Zumbrelo"));
      RecoverAfterDateMessage();
      return std::nullopt;
    case DialogOutcome::ConversionError:
      // The error ends OK here: no recovery, the dialog stays open.
      ShowDefaultError(FromSjis(outcome.message));
      return std::nullopt;
  }
  return std::nullopt;
}

void TForm2::RecoverAfterDateMessage() {
  if (PnlCover->height() != 0)
    PnlCoverClick();
  else
    FocusControl(EdY);
}

void TForm2::SetStartTabStops(bool value) {
  for (QWidget* w :
       std::initializer_list<QWidget*>{EdY, EdM, EdD, EdH, EdN, BtnNow, EdCigPerDay, EdYenPerBox})
    SetTabStop(w, value);
}

void TForm2::SetCoverHeight(int height) {
  PnlCover->resize(PnlCover->width(), std::clamp(height, 0, PnlCover->maximumHeight()));
}

// ---------------------------------------------------------------------------------------------
// The cover. Each step lets pending events run, so the other direction may start inside a step;
// the guards on CoverState and the order of the two final steps decide the outcome.

void TForm2::SetCoverStepPause(std::chrono::milliseconds pause) {
  coverStepPause = pause;
}

void TForm2::PnlCoverClick() {
  if (PnlCover->height() == 0 || CoverState == TCoverState::Opening) return;
  CoverState = TCoverState::Opening;
  int h = PnlCover->height();
  QPointer<TForm2> self(this);
  const Sliding sliding(this);
  do {
    --h;
    SetCoverHeight(h);
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(coverStepPause);
    if (!self) return;  // the dialog went away while events ran
  } while (PnlCover->height() != 0 && CoverState == TCoverState::Opening);
  CoverState = TCoverState::Idle;
  SetStartTabStops(true);
  FocusControl(EdY);
}

void TForm2::FormMouseUp() {
  if (PnlCover->height() == PnlCover->maximumHeight() || CoverState == TCoverState::Closing) return;
  CoverState = TCoverState::Closing;
  int h = PnlCover->height();
  QPointer<TForm2> self(this);
  const Sliding sliding(this);
  do {
    ++h;
    SetCoverHeight(h);
    QCoreApplication::processEvents();
    std::this_thread::sleep_for(coverStepPause);
    if (!self) return;
  } while (PnlCover->height() != PnlCover->maximumHeight() && CoverState == TCoverState::Closing);
  CoverState = TCoverState::Idle;
  SetStartTabStops(false);
  QCoreApplication::processEvents();
  if (!self) return;
  // Move the focus away from a control that is covered now; with no focus at all the dialog
  // gets its first tab stop.
  QWidget* focused = focusWidget();
  if (focused == nullptr || !IsTabStop(focused)) FocusControl(EdCaptTitle);
}

TForm2::Sliding::Sliding(TForm2* dialog) : dialog_(dialog) {
  ++dialog->slides_;
}

// The close asked for while the cover slid happens once the outermost slide has returned.
TForm2::Sliding::~Sliding() {
  if (!dialog_ || --dialog_->slides_ > 0) return;
  if (const std::optional<int> result = std::exchange(dialog_->pendingResult_, std::nullopt))
    dialog_->QDialog::done(*result);
}

void TForm2::done(int result) {
  if (slides_ > 0) {
    pendingResult_ = result;
    return;
  }
  QDialog::done(result);
}

void TForm2::FormKeyUp(int key, Qt::KeyboardModifiers shift) {
  const Qt::KeyboardModifiers held =
      shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  if (key != Qt::Key_T || held != Qt::AltModifier) return;
  if (PnlCover->height() == 0)
    FormMouseUp();
  else if (PnlCover->height() == PnlCover->maximumHeight())
    PnlCoverClick();
}

// ---------------------------------------------------------------------------------------------

void TForm2::BtnNowClick() {
  Guarded([this] { ShowStartTime(owner_.Now()); });
}

void TForm2::EdHKeyPress(QChar& key) {
  if (key == u':') {
    key = QChar();
    FocusControl(EdN);
  }
}

void TForm2::BtSetMaratDefClick() {
  EdCaptTitle->setText(FromSjis(Sjis(Txt::CaptionTitle)));
  EdCaptTime->setText(FromSjis(Sjis(Txt::CaptionTime)));
  EdCaptCig->setText(FromSjis(Sjis(Txt::CaptionCigs)));
  EdCaptYen->setText(FromSjis(Sjis(Txt::CaptionYens)));
  EdCaptLife->setText(FromSjis(Sjis(Txt::CaptionLife)));
}

// The interval stays read-only in the dialog whatever the box says.
void TForm2::ChkBoxHideClick() {}

void TForm2::ChkBoxShowTaskBarVisClick() {
  ChkBoxShowTaskBarTime->setEnabled(ChkBoxShowTaskBarVis->isChecked());
}

void TForm2::ButtonDlgOKClick() {
  Guarded([this] {
    const DialogFields confirmed = ReadFields();
    const std::optional<TSettings> stored = DialogToSettings();
    if (!stored) return;
    owner_.DialogConfirmed(*stored, ChangedFields(filled_, confirmed));
    accept();
    owner_.DialogAccepted();
  });
}

void TForm2::ButtonDlgCancelClick() {
  reject();
}

// ---------------------------------------------------------------------------------------------

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || (widget != this && !isAncestorOf(widget))) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  const Qt::KeyboardModifiers held =
      key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  const bool altT = key->key() == Qt::Key_T && held == Qt::AltModifier;

  if (type == QEvent::KeyPress) {
    // Alt+T belongs to the cover: it types nothing into an edit.
    if (altT) return true;
    // No chord with Alt types into an edit; AltGr, which composes characters, still does.
    if (qobject_cast<QLineEdit*>(widget) && key->modifiers().testFlag(Qt::AltModifier) &&
        !key->modifiers().testFlag(Qt::GroupSwitchModifier) && !key->text().isEmpty() &&
        key->text().front().isPrint())
      return true;
    if (watched == EdH && !key->text().isEmpty()) {
      QChar typed = key->text().front();
      EdHKeyPress(typed);
      if (typed.isNull()) return true;
    }
    return false;
  }
  // Auto-repeat sends releases while the key is still down; only the real release counts.
  if (key->isAutoRepeat()) return false;
  if (!altT) return false;
  FormKeyUp(key->key(), key->modifiers());
  return true;
}

// Escape is OK here, not a discard; with Shift, Ctrl or Alt it does nothing.
void TForm2::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    if ((event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0)
      ButtonDlgOK->click();
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Labels and group boxes pass their presses and releases up to the dialog; where the event
// stands tells them apart from the dialog's bare surface.
bool TForm2::OverBareSurface(const QMouseEvent* event) const {
  return childAt(event->position().toPoint()) == nullptr;
}

void TForm2::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // Only the left button holds the mouse from a press on the bare surface.
  if (event->button() == Qt::LeftButton) pressedOnSurface_ = OverBareSurface(event);
}

// A left release closes the cover when its press went to the bare surface (the dialog holds
// the mouse from then on, wherever the release happens); the right and middle buttons only when
// released over the bare surface. A press and release on a label, a control, a group box or
// the cover never closes it.
void TForm2::mouseReleaseEvent(QMouseEvent* event) {
  event->accept();
  const bool closes = event->button() == Qt::LeftButton ? std::exchange(pressedOnSurface_, false)
                                                        : OverBareSurface(event);
  if (closes) FormMouseUp();
}

}  // namespace zumbrelo
