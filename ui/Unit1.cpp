// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include <algorithm>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QTimer>
#include <QWindow>

#include "counter/AutoHide.h"
#include "counter/Clock.h"
#include "counter/MainWindowRules.h"
#include "counter/Report.h"
#include "counter/Schedule.h"
#include "counter/WindowFrame.h"
#include "counter/WindowPlace.h"
#include "settings/CaptionList.h"
#include "settings/Cp932.h"
#include "settings/FileStore.h"
#include "settings/Texts.h"
#include "ui/Button.h"
#include "ui/Notifier.h"
#include "ui/SingleInstance.h"
#include "ui/TrayIcon.h"
#include "ui/UiSupport.h"
#include "ui/Unit2.h"
#include "ui/WindowGlue.h"

namespace zumbrelo {

TSettings Settings;
TickState Tick;
MilestoneState Milestones;
TForm1* Form1 = nullptr;

namespace {

// Designed client area and outer position.
constexpr int kClientWidth = 338, kClientHeight = 83;
constexpr int kDesignedLeft = 200, kDesignedTop = 100;
// Panel4 keeps its distance to the right edge.
constexpr int kPanel4Right = kClientWidth - 278;
// Qt keeps two pixels inside the frame on each side; the designed edits hold two digits of a
// 12 pixel face in 19 pixels only with one pixel on the left and none on the right. A text too
// wide for that (2511 life days in 29 pixels of a substitute face) may use every pixel between
// the frame lines.
constexpr QMargins kTextMargins(-1, 0, -2, 0), kTightTextMargins(-3, 0, -3, 0);
constexpr int kQtTextInset = 2;
// 25 ms apart: five seconds for the first map.
constexpr int kMaxUnexposedChecks = 200;

// Bars without a style sheet (whose painting is costly): a segmented bar draws its fill as
// separate blocks over the application style's groove; a smooth bar is the style's own band.
class SegmentedBarStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
    if (element != CE_ProgressBarContents || bar == nullptr || bar->maximum <= bar->minimum) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    constexpr int kBlock = 5, kGap = 2;
    const QRect r = option->rect.adjusted(2, 2, -2, -2);
    const qint64 done =
        std::clamp<qint64>(bar->progress - bar->minimum, 0, qint64(bar->maximum) - bar->minimum);
    const int filled = static_cast<int>(r.width() * done / (qint64(bar->maximum) - bar->minimum));
    const QBrush brush = option->palette.brush(QPalette::Highlight);
    for (int x = 0; x < filled; x += kBlock + kGap)
      painter->fillRect(QRect(r.x() + x, r.y(), std::min(kBlock, filled - x), r.height()), brush);
  }
};

QStyle* SegmentedStyle() {
  static QPointer<QStyle> style;
  if (!style) {
    style = new SegmentedBarStyle;
    style->setParent(qApp);
  }
  return style;
}

void SetBarLook(QProgressBar* bar, bool smooth) {
  bar->setProperty("smooth", smooth);
  bar->setStyle(smooth ? nullptr : SegmentedStyle());
}

QWidget* MakePanel(QWidget* parent, const char* name, int l, int t, int w, int h) {
  auto* panel = new QWidget(parent);
  panel->setObjectName(QLatin1String(name));
  panel->setGeometry(l, t, w, h);
  return panel;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                  int h) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextFormat(Qt::PlainText);
  label->setProperty("designedWidth", w);
  // Opaque, like the edits: a unit label lies above a long caption that runs under it.
  label->setAutoFillBackground(true);
  label->setGeometry(l, t, w, h);
  return label;
}

// An edit with a plain one-pixel frame of its own: the style's rounded, shaded frame costs
// several times the text itself at each repaint, and a style sheet costs more still. Without
// the style's frame nothing paints the background, so the edit fills it itself: a long label
// beneath must not show through the digits.
class FlatEdit : public QLineEdit {
 public:
  FlatEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent) {
    setFrame(false);
    setContentsMargins(1, 1, 1, 1);
    setAutoFillBackground(true);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x8a, 0x8a, 0x8a));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
};

QLineEdit* MakeEdit(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    int h) {
  auto* edit = new FlatEdit(text, parent);
  edit->setObjectName(QLatin1String(name));
  edit->setFocusPolicy(Qt::ClickFocus);
  edit->setTextMargins(kTextMargins);
  edit->setGeometry(l, t, w, h);
  return edit;
}

TButton* MakeButton(QWidget* parent, const char* name, const QString& text, int l, int t, int w,
                    int h) {
  auto* button = new TButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setFocusPolicy(Qt::StrongFocus);
  // Outside a dialog an auto-default button loses its default state when the focus leaves it;
  // the form routes Enter itself (keyPressEvent).
  button->setAutoDefault(false);
  button->setGeometry(l, t, w, h);
  return button;
}

QProgressBar* MakeBar(QWidget* parent, const char* name, int max, int l, int t, int w, int h) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QLatin1String(name));
  bar->setRange(0, max);
  bar->setValue(0);
  bar->setTextVisible(false);
  SetBarLook(bar, false);
  bar->setGeometry(l, t, w, h);
  return bar;
}

FrameMargins Frame(const QMargins& m) {
  return FrameMargins{m.left(), m.top(), m.right(), m.bottom()};
}

void SetText(QLineEdit* edit, const std::string& text) {
  const QString value = FromSjis(text);
  if (edit->text() == value) return;
  edit->setText(value);
  const QMargins& room = kTextMargins;
  const int designedWidth =
      edit->contentsRect().width() - room.left() - room.right() - 2 * kQtTextInset;
  // The text and the cursor's pixel after it.
  const int used = edit->fontMetrics().horizontalAdvance(value) + 1;
  const QMargins margins = used <= designedWidth ? kTextMargins : kTightTextMargins;
  if (edit->textMargins() != margins) edit->setTextMargins(margins);
  // A text wider than its edit shows its leading digits, not its end.
  edit->setCursorPosition(0);
}

std::vector<WindowBounds> ScreenAreas() {
  std::vector<WindowBounds> areas;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect r = screen->availableGeometry();
    areas.push_back(WindowBounds{r.x(), r.y(), r.width(), r.height()});
  }
  return areas;
}

}  // namespace

class TForm1::Messages : public IMessages {
 public:
  void MsgBox(const std::string& text, char kind) override {
    zumbrelo::MsgBox(FromSjis(text), kind);
  }
};

TForm1::TForm1(QWidget* parent) : TForm1(ExecutableSettingsPath(), &CurrentLocalDateTime, parent) {}

TForm1::TForm1(std::string settingsPath, Clock clock, QWidget* parent)
    : TForm1(SettingsPathSource([path = std::move(settingsPath)] { return path; }),
             std::move(clock), parent) {}

TForm1::TForm1(SettingsPathSource settingsPath, Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      messages_(std::make_unique<Messages>()),
      clock_(std::move(clock)),
      cursor_([] { return QCursor::pos(); }),
      caption_(QStringLiteral("禁煙カウンター")),
      decimalSeparator_(DecimalSeparator()) {
  Form1 = this;
  // Module state of one run starts empty.
  Settings = TSettings{};
  Tick = TickState{};
  Milestones = MilestoneState{};
  file_ = std::make_unique<SettingsFile>(std::move(settingsPath), *messages_, decimalSeparator_);

  BuildLayout();
  SetTitleWindow(this);

  hideTimer_ = new QTimer(this);
  hideTimer_->setInterval(100);
  connect(hideTimer_, &QTimer::timeout, this, [this] { AutoHideSample(); });
  frameTimer_ = new QTimer(this);
  frameTimer_->setInterval(25);
  connect(frameTimer_, &QTimer::timeout, this, [this] { CheckFrame(); });

  // One wake a second: each tick arms the next one for just past the coming second.
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  Timer1->start(0);

  // --- Panel icon: the window's menu and one switch, saved as the notification switch is
  // (made before the load, whose message box lets the counter tick) ---
  tray_ = new TrayIcon(ContextMenu, this);
  connect(tray_, &TrayIcon::Activated, this, &TForm1::BringForward);
  connect(tray_->Menu(), &QMenu::aboutToShow, this,
          [this] { MenuNotify->setChecked(Settings.NotifyMilestones); });
  connect(
      tray_, &TrayIcon::SwitchToggled, this,
      [this](bool on) {
        if (Settings.ShowInPanel == on) return;
        Settings.ShowInPanel = on;
        SettingsConfirmed({&TSettings::ShowInPanel});
        SaveConfirmedSettings();
      },
      Qt::QueuedConnection);
  // --- end panel icon ---

  FormCreate();
  tray_->SetShown(Settings.ShowInPanel);  // panel icon
}

void TForm1::BringForward() {
  if (autoHideActive_) {
    // The return path of the auto-hide, as if the cursor had left: it watches nothing now.
    watched_ = WatchedRect{0, 0, -1, -1};
    AutoHideSample();
  }
  zumbrelo::BringForward(this);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::BuildLayout() {
  setObjectName(QStringLiteral("Form1"));
  setFont(ProportionalFont());
  setMouseTracking(true);
  routed_.insert(this);
  UpdateSizeLimits();
  setGeometry(kDesignedLeft, kDesignedTop, kClientWidth, kClientHeight);

  Panel1 = MakePanel(this, "Panel1", 1, 1, 340, 21);
  LblByeTimes = MakeLabel(Panel1, "LblByeTimes", QStringLiteral("禁煙継続時間"), 0, 3, 72, 12);
  Label1 = MakeLabel(Panel1, "Label1", QStringLiteral("年"), 108, 4, 12, 12);
  Label2 = MakeLabel(Panel1, "Label2", QStringLiteral("月"), 140, 4, 12, 12);
  Label3 = MakeLabel(Panel1, "Label3", QStringLiteral("日"), 176, 4, 12, 12);
  Label4 = MakeLabel(Panel1, "Label4", QStringLiteral("時"), 216, 4, 12, 12);
  Label5 = MakeLabel(Panel1, "Label5", QStringLiteral("分"), 252, 4, 12, 12);
  Label6 = MakeLabel(Panel1, "Label6", QStringLiteral("秒"), 292, 4, 12, 12);
  EdtPastY = MakeEdit(Panel1, "EdtPastY", QStringLiteral("0"), 86, 0, 21, 18);
  EdtPastM = MakeEdit(Panel1, "EdtPastM", QStringLiteral("0"), 122, 0, 19, 18);
  EdtPastD = MakeEdit(Panel1, "EdtPastD", QStringLiteral("0"), 156, 0, 19, 18);
  EdtPastH = MakeEdit(Panel1, "EdtPastH", QStringLiteral("0"), 196, 0, 19, 18);
  EdtPastN = MakeEdit(Panel1, "EdtPastN", QStringLiteral("0"), 232, 0, 19, 18);
  EdtPastS = MakeEdit(Panel1, "EdtPastS", QStringLiteral("0"), 272, 0, 19, 18);

  Panel2 = MakePanel(this, "Panel2", 1, 22, 204, 40);
  LblFreeCigs = MakeLabel(Panel2, "LblFreeCigs", QStringLiteral("吸わなかった煙草"), 0, 4, 92, 12);
  Label7 = MakeLabel(Panel2, "Label7", QStringLiteral("本"), 188, 4, 12, 12);
  LblFreeYens = MakeLabel(Panel2, "LblFreeYens", QStringLiteral("浮いたタバコ代"), 0, 24, 77, 12);
  Label8 = MakeLabel(Panel2, "Label8", QStringLiteral("円"), 188, 24, 12, 12);
  EdtFreeCigs = MakeEdit(Panel2, "EdtFreeCigs", QStringLiteral("0"), 108, 0, 77, 20);
  EdtFreeYens = MakeEdit(Panel2, "EdtFreeYens", QStringLiteral("0"), 108, 20, 77, 20);
  EdtFreeCigs->setFont(FixedFont());
  EdtFreeYens->setFont(FixedFont());

  Panel3 = MakePanel(this, "Panel3", 1, 64, 340, 20);
  LblLongerLife = MakeLabel(Panel3, "LblLongerLife", QStringLiteral("延びた寿命"), 0, 4, 59, 12);
  Label9 = MakeLabel(Panel3, "Label9", QStringLiteral("日"), 131, 5, 12, 12);
  Label10 = MakeLabel(Panel3, "Label10", QStringLiteral("時間"), 176, 5, 24, 12);
  Label11 = MakeLabel(Panel3, "Label11", QStringLiteral("分"), 236, 5, 12, 12);
  Label12 = MakeLabel(Panel3, "Label12", QStringLiteral("秒"), 291, 5, 12, 12);
  EdtLifeD = MakeEdit(Panel3, "EdtLifeD", QStringLiteral("0"), 100, 0, 29, 19);
  EdtLifeH = MakeEdit(Panel3, "EdtLifeH", QStringLiteral("0"), 148, 0, 25, 19);
  EdtLifeN = MakeEdit(Panel3, "EdtLifeN", QStringLiteral("0"), 208, 0, 26, 19);
  EdtLifeS = MakeEdit(Panel3, "EdtLifeS", QStringLiteral("0"), 263, 0, 26, 19);
  EdtLifeL = MakeEdit(Panel3, "EdtLifeL", QStringLiteral("000"), 307, 0, 30, 19);

  Panel4 = MakePanel(this, "Panel4", 278, 22, 62, 40);
  BtnGoConf = MakeButton(Panel4, "BtnGoConf", QStringLiteral("設定"), 2, 0, 50, 19);
  BtnClip = MakeButton(Panel4, "BtnClip", FromSjis(Sjis(Txt::ClipFullWidth)), 2, 19, 50, 20);
  BtnGoConf->setDefault(true);
  // The default frame goes with Return: to the focused button, else to the default button.
  for (QPushButton* button : {BtnGoConf, BtnClip})
    static_cast<TButton*>(button)->SetDefaultLook(
        [this](const TButton* b) { return b == ReturnTarget(); });
  // Each button is its own context, so no redraw reaches a window that is being destroyed.
  for (QWidget* button : {static_cast<QWidget*>(BtnGoConf), static_cast<QWidget*>(BtnClip)})
    connect(qApp, &QApplication::focusChanged, button, [button] { button->update(); });
  setTabOrder(BtnGoConf, BtnClip);
  connect(BtnGoConf, &QPushButton::clicked, this, &TForm1::BtnGoConfClick);
  connect(BtnClip, &QPushButton::clicked, this, &TForm1::BtnClipClick);

  Progress1D = MakeBar(this, "Progress1D", 288, 0, 88, 338, 9);
  Progress3Ds = MakeBar(this, "Progress3Ds", 864, 0, 101, 338, 11);

  // Only these controls start the auto-hide; none of them passes its mouse events on, so a
  // control that is not routed never reaches a routed parent either.
  const QList<QWidget*> routed = {
      Panel2,        LblByeTimes, Label1,   Label2,     Label3,     Label4,      Label5,
      EdtPastY,      EdtPastM,    EdtPastD, EdtPastH,   EdtPastN,   LblFreeCigs, LblFreeYens,
      LblLongerLife, Label9,      Label10,  Label11,    Label12,    EdtLifeD,    EdtLifeH,
      EdtLifeN,      EdtLifeS,    EdtLifeL, Progress1D, Progress3Ds};
  for (QWidget* child : findChildren<QWidget*>()) {
    child->setAttribute(Qt::WA_NoMousePropagation, true);
    if (!qobject_cast<QPushButton*>(child) && !qobject_cast<QLineEdit*>(child))
      child->setFocusPolicy(Qt::NoFocus);
  }
  for (QWidget* child : routed) {
    child->setMouseTracking(true);
    child->installEventFilter(this);
    routed_.insert(child);
  }
  BuildContextMenu();
  UpdateAccessibleNames();
}

void TForm1::BuildContextMenu() {
  ContextMenu = new QMenu(this);
  ContextMenu->setObjectName(QStringLiteral("ContextMenu"));
  MenuSettings = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuSettings)));
  MenuCopy = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuCopy)));
  MenuNotify = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuNotify)));
  MenuNotify->setCheckable(true);
  ContextMenu->addSeparator();
  MenuExit = ContextMenu->addAction(FromSjis(Sjis(Txt::MenuExit)));
  // Queued, so the menu has closed before a dialog opens or the window closes.
  connect(MenuSettings, &QAction::triggered, this, &TForm1::BtnGoConfClick, Qt::QueuedConnection);
  connect(MenuCopy, &QAction::triggered, this, &TForm1::BtnClipClick, Qt::QueuedConnection);
  // A confirmed change like the dialog's: it reaches the file at once, not only at the close
  // (queued, so that a message about a failed save never opens inside the menu's handling).
  connect(
      MenuNotify, &QAction::toggled, this,
      [this](bool on) {
        if (Settings.NotifyMilestones == on) return;
        Settings.NotifyMilestones = on;
        SettingsConfirmed({&TSettings::NotifyMilestones});
        SaveConfirmedSettings();
      },
      Qt::QueuedConnection);
  connect(MenuExit, &QAction::triggered, this, &QWidget::close, Qt::QueuedConnection);
  // The edits keep their own menu; every other control shows the window's (their context menu
  // events do not reach the form, since they stop mouse events from travelling up).
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (child == ContextMenu) continue;
    child->installEventFilter(this);
    for (QWidget* inner : child->findChildren<QWidget*>())
      if (!qobject_cast<QLineEdit*>(inner)) inner->installEventFilter(this);
  }
}

void TForm1::ShowContextMenu(const QPoint& globalPos, bool byKeyboard) {
  if (ContextMenu->isVisible()) return;
  MenuNotify->setChecked(Settings.NotifyMilestones);
  ContextMenu->popup(globalPos);
  if (byKeyboard) ContextMenu->setActiveAction(MenuSettings);
}

// --- Creation, showing, closing ---

void TForm1::FormCreate() {
  Guarded([this] {
    LoadSettings();
    ApplySettings();
    Tick.LastSecond = 60;
  });
}

void TForm1::LoadSettings() {
  WindowBounds bounds = OuterBounds();
  file_->Load(Settings, bounds);
  // Bounds from another monitor or resolution must not put the window out of reach; the file
  // keeps them until the next save.
  const WindowBounds placed = ReachableBounds(bounds, margins_.top(), ScreenAreas());
  SetOuterBounds(placed);
  lastBounds_ = placed;
  RememberSaved(bounds);
}

void TForm1::SaveSettings() {
  const WindowBounds bounds = OuterBounds();
  if (file_->Save(Settings, bounds)) RememberSaved(bounds);
}

void TForm1::RememberSaved(const WindowBounds& bounds) {
  savedSettings_ = Settings;
  savedBounds_ = bounds;
}

bool TForm1::SaveQuietly(const WindowBounds& bounds) {
  class Silent : public IMessages {
   public:
    void MsgBox(const std::string&, char) override {}
  } silent;
  file_->SetMessages(silent);
  bool saved = false;
  quietFailure_.clear();
  try {
    saved = file_->Save(Settings, bounds);
    if (!saved) quietFailure_ = file_->SaveFailure();
  } catch (const SettingsError& error) {
    quietFailure_ = Cp932ToUtf8(error.what());
  } catch (const std::exception& error) {
    quietFailure_ = error.what();
  }
  file_->SetMessages(*messages_);
  if (saved) RememberSaved(bounds);
  return saved;
}

void TForm1::ShowSaveFailure() {
  messages_->MsgBox(Sjis(Txt::SaveFailed), 'e');
}

bool TForm1::SaveWithoutInteraction() {
  return SaveQuietly(OuterBounds());
}

void TForm1::SaveConfirmedSettings() {
  Guarded([this] { SaveSettings(); });
}

void TForm1::EndWithoutInteraction() {
  if (closed_) return;
  quiet_ = true;
  close();
}

void TForm1::SaveAtExit() {
  quietFailure_.clear();
  if (closed_ || (savedSettings_ && *savedSettings_ == Settings && savedBounds_ == lastBounds_))
    return;
  SaveQuietly(lastBounds_);
}

QPushButton* TForm1::DefaultButtonBySettings() const {
  return DefaultMainButton(Settings.DefaultButton) == MainButton::Clip ? BtnClip : BtnGoConf;
}

void TForm1::FormShow() {
  DefaultButtonBySettings()->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowForm() {
  // The native window exists (made anew after a style change, see DropNativeWindow), so its
  // type and task-bar state are set before the map.
  winId();
  ApplyWindowState();
  // Later shows know the frame already; only the first one asks and waits for it.
  if (!shownOnce_) {
    if (const std::optional<QMargins> frame = Glue().RequestFrameExtents(this)) {
      margins_ = *frame;
      UpdateSizeLimits();
    }
  }
  if (!wanted_.has_value()) {
    // Never placed from the settings: the designed outer position and client area.
    wanted_ = WindowBounds{kDesignedLeft, kDesignedTop, kClientWidth, kClientHeight};
    wantedClientSize_ = true;
  }
  Place();
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  show();
  shownOnce_ = true;
  // The window manager forgets the state of a window it has unmapped; tell it again.
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  FormShow();
  // A window manager may leave a window without a task-bar button unfocused; the window asks.
  Glue().Activate(this);
  StartPlacing();
}

void TForm1::StartPlacing() {
  frameChecks_ = 0;
  unexposedChecks_ = 0;
  placing_ = true;
  frameTimer_->start();
}

void TForm1::ApplyWindowState() {
  if (!windowHandle() || !windowHandle()->handle()) return;
  if (utilityTakesEntry_)
    Glue().SetNormalWindowType(this);
  else
    Glue().RefreshWindowType(this);
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
}

void TForm1::KeepTaskBarEntry() {
  // mutter and metacity take the task-bar entry from every utility window. The small title bar
  // is a look, the entry is how the user reaches the window: under them the window stays normal.
  if (utilityTakesEntry_ || !taskBarVisible_ || !TitleBarSmall() || !Glue().SkipsTaskbar(this))
    return;
  utilityTakesEntry_ = true;
  Glue().SetNormalWindowType(this);
  Glue().SetSkipTaskbar(this, false);
}

void TForm1::CheckFrame() {
  // The frame is known only once the window is on the screen, which a busy machine may take a
  // while to reach; a window that never gets there ends the placing after a few seconds.
  const bool exposed = isVisible() && windowHandle() && windowHandle()->isExposed();
  if (!exposed && ++unexposedChecks_ < kMaxUnexposedChecks) return;
  ++frameChecks_;
  if (exposed) {
    const QMargins frame = windowHandle()->frameMargins();
    if (frame != margins_) {
      margins_ = frame;
      UpdateSizeLimits();
      if (placing_) Place();
      frameChecks_ = 0;
    }
  }
  // Once the frame has stayed the same for a while the placing is done.
  if (frameChecks_ >= 4) {
    frameTimer_->stop();
    if (exposed) KeepTaskBarEntry();
    placing_ = false;
    wanted_.reset();
    wantedClientSize_ = false;
  }
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (quiet_) {
    SaveWithoutInteraction();
  } else if (!Guarded([this] { SaveSettings(); })) {
    event->ignore();
    return;
  }
  closed_ = true;
  hideTimer_->stop();
  frameTimer_->stop();
  event->accept();
  emit Closed();
}

// --- Geometry ---

WindowBounds TForm1::OuterBounds() const {
  const QRect g = geometry();
  const QMargins m = (isVisible() && windowHandle()) ? windowHandle()->frameMargins() : margins_;
  return OuterFromClient({g.x(), g.y(), g.width(), g.height()}, Frame(m));
}

void TForm1::SetOuterBounds(const WindowBounds& b) {
  wanted_ = b;
  wantedClientSize_ = false;
  Place();
}

void TForm1::Place() {
  if (!wanted_) return;
  const ClientArea client = ClientFromOuter(*wanted_, Frame(margins_), wantedClientSize_);
  setGeometry(client.X, client.Y, client.W, client.H);
}

void TForm1::UpdateSizeLimits() {
  const SizeLimits limits = ClientSizeLimits(Frame(margins_));
  setMinimumSize(limits.MinW, limits.MinH);
  setMaximumSize(limits.MaxW, limits.MaxH);
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window has no maximise box; a window manager that maximises anyway is undone.
  if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized))
    setWindowState(windowState() & ~Qt::WindowMaximized);
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  if (isVisible()) lastBounds_ = OuterBounds();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (isVisible()) lastBounds_ = OuterBounds();
  const int w = width();
  Panel4->move(w - kPanel4Right, Panel4->y());
  Progress1D->setGeometry(0, Progress1D->y(), w, Progress1D->height());
  Progress3Ds->setGeometry(0, Progress3Ds->y(), w, Progress3Ds->height());
}

// --- Settings ---

void TForm1::SetLabelCaption(QLabel* label, const QString& text) {
  label->setText(text);
  FitLabelWidth(label, label->property("designedWidth").toInt());
}

void TForm1::ApplySettings() {
  {
    const CaptionsToApply captions = CaptionsFor(Settings.LabelCaptions);
    if (!captions.Texts) {
      MsgBox(FromSjis(captions.Message), 'e');
      return;
    }
    const CaptionTexts& texts = *captions.Texts;
    SetApplicationTitle(FromSjis(texts[0]));
    caption_ = FromSjis(texts[0]);
    SetLabelCaption(LblByeTimes, FromSjis(texts[1]));
    SetLabelCaption(LblFreeCigs, FromSjis(texts[2]));
    SetLabelCaption(LblFreeYens, FromSjis(texts[3]));
    SetLabelCaption(LblLongerLife, FromSjis(texts[4]));
    UpdateAccessibleNames();
  }
  QPushButton* const defaultButton = DefaultButtonBySettings();
  QPushButton* const other = defaultButton == BtnClip ? BtnGoConf : BtnClip;
  other->setDefault(false);
  defaultButton->setDefault(true);
  if (const std::optional<std::string> caption = zumbrelo::ClipButtonCaption(Settings.ClipCapt))
    BtnClip->setText(FromSjis(*caption));
  SetStyles(Settings.StayOnTop, Settings.TitleBarSmall);
  SetTaskBarVisible(Settings.TaskBarVisualize);
}

bool TForm1::StayOnTop() const {
  return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool TForm1::TitleBarSmall() const {
  return testAttribute(Qt::WA_X11NetWmWindowTypeUtility);
}

void TForm1::SetStyles(bool stayOnTop, bool titleBarSmall) {
  if (stayOnTop == StayOnTop() && titleBarSmall == TitleBarSmall()) return;
  // Qt hides a window whose flags change; it comes back at the same place, like a re-created
  // window, and FormShow runs again.
  const bool wasVisible = isVisible();
  const WindowBounds bounds = OuterBounds();
  if (wasVisible) hide();
  DropNativeWindow();
  if (stayOnTop != StayOnTop()) setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop);
  if (titleBarSmall != TitleBarSmall())
    setAttribute(Qt::WA_X11NetWmWindowTypeUtility, titleBarSmall);
  if (wasVisible) {
    SetOuterBounds(bounds);
    ShowForm();
  }
}

void TForm1::DropNativeWindow() {
  // Else Qt replaces the X window itself inside show(), too late to give it the type and the
  // task-bar state; made anew by winId(), it gets them unmapped. The QWidgetWindow object stays.
  QWindow* handle = windowHandle();
  if (!handle || !handle->handle()) return;
  destroy(false, false);  // the widget forgets the old window id
  handle->destroy();
}

void TForm1::SetTaskBarVisible(bool visible) {
  taskBarVisible_ = visible;
  // An unmapped window gets the state when it is next shown (ShowForm).
  if (!isVisible()) return;
  Glue().SetSkipTaskbar(this, !visible);
  // The window manager's answer is looked at once it has settled, as after a map.
  if (visible) StartPlacing();
}

void TForm1::UpdateAccessibleNames() {
  // A screen reader reads each figure with its caption and unit, e.g. "禁煙継続時間 年".
  const auto name = [](QWidget* control, const QLabel* caption, const QString& unit) {
    control->setAccessibleName(caption->text() + QLatin1Char(' ') + unit);
  };
  name(EdtPastY, LblByeTimes, Label1->text());
  name(EdtPastM, LblByeTimes, Label2->text());
  name(EdtPastD, LblByeTimes, Label3->text());
  name(EdtPastH, LblByeTimes, Label4->text());
  name(EdtPastN, LblByeTimes, Label5->text());
  name(EdtPastS, LblByeTimes, Label6->text());
  name(EdtFreeCigs, LblFreeCigs, Label7->text());
  name(EdtFreeYens, LblFreeYens, Label8->text());
  name(EdtLifeD, LblLongerLife, Label9->text());
  name(EdtLifeH, LblLongerLife, Label10->text());
  name(EdtLifeN, LblLongerLife, Label11->text());
  name(EdtLifeS, LblLongerLife, Label12->text());
  name(EdtLifeL, LblLongerLife, QStringLiteral("ミリ秒"));
  // The bars fill over the first day and the first three days.
  name(Progress1D, LblByeTimes, QStringLiteral("1") + Label3->text());
  name(Progress3Ds, LblByeTimes, QStringLiteral("3") + Label3->text());
}

QString TForm1::LabelCaption(int index) const {
  switch (index) {
    case 1: return LblByeTimes->text();
    case 2: return LblFreeCigs->text();
    case 3: return LblFreeYens->text();
    case 4: return LblLongerLife->text();
    default: return QString();
  }
}

QString TForm1::ClipButtonCaption() const {
  return BtnClip->text();
}

void TForm1::SettingsConfirmed(const std::vector<SettingsField>& changed) {
  file_->Confirmed(changed);
}

TSettings& TForm1::DialogSettings() {
  return Settings;
}

QString TForm1::ShownCaption(int index) const {
  return index == 0 ? caption_ : LabelCaption(index);
}

void TForm1::DialogConfirmed(const std::vector<SettingsField>& changed) {
  SettingsConfirmed(changed);
  ApplySettings();
}

// --- Handlers ---

void TForm1::Timer1Timer() {
  const TDateTime now = clock_();
  // Armed before the refresh, from the same reading: the refresh's own time does not delay the
  // next wake, and an error in it does not stop the counter.
  Timer1->start(MsToNextSecond(now, Settings.StartTime));
  Guarded([this, now] {
    const std::optional<CounterTexts> texts = CounterTick(Settings, now, Tick, decimalSeparator_);
    tray_->Update(Settings.StartTime, now, texts ? &*texts : nullptr, caption_);  // panel icon
    if (!texts) return;
    SetText(EdtPastY, texts->PastY);
    SetText(EdtPastM, texts->PastM);
    SetText(EdtPastD, texts->PastD);
    SetText(EdtPastH, texts->PastH);
    SetText(EdtPastN, texts->PastN);
    SetText(EdtPastS, texts->PastS);
    SetText(EdtFreeCigs, texts->FreeCigs);
    SetText(EdtFreeYens, texts->FreeYens);
    SetText(EdtLifeD, texts->LifeD);
    SetText(EdtLifeH, texts->LifeH);
    SetText(EdtLifeN, texts->LifeN);
    SetText(EdtLifeS, texts->LifeS);
    SetText(EdtLifeL, texts->LifeL);
    if (const std::optional<std::string> title = TaskBarTitle(Settings.TaskBarShowTime, Tick.Past))
      SetApplicationTitle(FromSjis(*title));
    const BarState oneDay{Progress1D->value(), Progress1D->maximum(), IsSmooth(Progress1D)};
    const BarState threeDays{Progress3Ds->value(), Progress3Ds->maximum(), IsSmooth(Progress3Ds)};
    const BarsChange change =
        ProgressBarsChange(Tick.NowTime, Settings.StartTime, Tick.Past, oneDay, threeDays);
    ApplyBar(Progress1D, change.OneDay);
    ApplyBar(Progress3Ds, change.ThreeDays);
    // Followed also while switched off, so switching on never announces an old crossing.
    const std::optional<int> milestone =
        MilestoneStep(Milestones, Settings.StartTime, Tick.NowTime);
    if (milestone && Settings.NotifyMilestones)
      SendNotification(FromSjis(MilestoneSummary(*milestone)), FromSjis(MilestoneBody(*texts)));
  });
}

bool TForm1::IsSmooth(const QProgressBar* bar) {
  return bar->property("smooth").toBool();
}

void TForm1::ApplyBar(QProgressBar* bar, const BarChange& change) {
  if (change.Position && bar->value() != *change.Position) bar->setValue(*change.Position);
  if (change.Smooth && IsSmooth(bar) != *change.Smooth) {
    SetBarLook(bar, *change.Smooth);
  }
}

void TForm1::BtnClipClick() {
  Guarded([this] {
    const std::string report =
        ClipboardReport(Tick, ToSjis(EdtLifeD->text()), ToSjis(EdtLifeH->text()),
                        ToSjis(EdtLifeN->text()), Settings.CopyToBBS);
    QGuiApplication::clipboard()->setText(FromSjis(report), QClipboard::Clipboard);
    if (Settings.ExitProgram) {
      QCoreApplication::processEvents();
      close();
    }
  });
}

void TForm1::BtnGoConfClick() {
  // One dialog at a time: the cover's slide lets events through to this window.
  if (Form2 != nullptr) return;
  Guarded([this] {
    // Destroys the dialog and brings back the topmost state, also when an error escapes.
    struct DialogScope {
      TForm1* form;
      ~DialogScope() {
        delete Form2;
        Form2 = nullptr;
        if (Settings.StayOnTop && !form->StayOnTop()) form->SetStyles(true, form->TitleBarSmall());
      }
    };
    Form2 = new TForm2(*this);
    DialogScope scope{this};
    if (Settings.StayOnTop && !Settings.TaskBarVisualize) SetStyles(false, TitleBarSmall());
    Form2->exec();
  });
  // The modal dialog hands the focus back to its owner.
  if (isVisible()) Glue().Activate(this);
}

QPushButton* TForm1::ReturnTarget() const {
  QWidget* focused = focusWidget();
  if (focused == BtnGoConf || focused == BtnClip) return static_cast<QPushButton*>(focused);
  if (BtnClip->isDefault()) return BtnClip;
  if (BtnGoConf->isDefault()) return BtnGoConf;
  return nullptr;
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  if (event->reason() == QContextMenuEvent::Mouse) ShowContextMenu(event->globalPos(), false);
  event->accept();
}

void TForm1::keyPressEvent(QKeyEvent* event) {
  const bool menuKey = event->key() == Qt::Key_Menu ||
                       (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
  if (menuKey) {
    QWidget* focused = focusWidget();
    if (auto* edit = qobject_cast<QLineEdit*>(focused)) {
      // The window system opens an edit's own menu for the Menu key; Shift+F10 does it here.
      if (event->key() == Qt::Key_F10) {
        const QPoint at = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, edit->mapToGlobal(at));
        QCoreApplication::sendEvent(edit, &menuEvent);
      }
      return;
    }
    QWidget* anchor = focused ? focused : this;
    ShowContextMenu(anchor->mapToGlobal(anchor->rect().center()), true);
    return;
  }
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    QPushButton* button = ReturnTarget();
    if (button && button->isEnabled()) {
      button->click();
      return;
    }
  }
  QWidget::keyPressEvent(event);
}

// --- Auto-hide ---

void TForm1::mouseMoveEvent(QMouseEvent* event) {
  FormMouseMove();
  QWidget::mouseMoveEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ContextMenu && !qobject_cast<QLineEdit*>(watched)) {
    // The keys are handled in keyPressEvent, which sees them on every platform.
    auto* menuEvent = static_cast<QContextMenuEvent*>(event);
    if (menuEvent->reason() == QContextMenuEvent::Mouse)
      ShowContextMenu(menuEvent->globalPos(), false);
    return true;
  }
  if (event->type() == QEvent::MouseMove && routed_.contains(watched)) FormMouseMove();
  return QWidget::eventFilter(watched, event);
}

void TForm1::FormMouseMove() {
  if (!Settings.HideWindow || autoHideActive_ || !isVisible()) return;
  // The place of the window, taken once.
  hiddenFrom_ = OuterBounds();
  watched_ = WatchedRect::From(hiddenFrom_);
  autoHideActive_ = true;
  hide();
  AutoHideSample();
}

void TForm1::AutoHideSample() {
  if (!autoHideActive_) return;
  const QPoint p = cursor_();
  ++cursorSamples_;
  if (watched_.Contains(p.x(), p.y())) {
    if (!hideTimer_->isActive()) hideTimer_->start();
    return;
  }
  hideTimer_->stop();
  autoHideActive_ = false;
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  // mutter and metacity leave a released window's client where its frame was; it goes back.
  SetOuterBounds(hiddenFrom_);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  Glue().Activate(this);
  StartPlacing();
}

}  // namespace zumbrelo
