// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Unit1.h"

#include <memory>
#include <string_view>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include "base/Cp932.h"
#include "base/Texts.h"
#include "counter/Attempts.h"
#include "counter/Clock.h"
#include "counter/Health.h"
#include "counter/Report.h"
#include "counter/Schedule.h"
#include "rules/MainWindowRules.h"
#include "settings/CaptionList.h"
#include "settings/FileStore.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsKeeper.h"
#include "ui/Unit2.h"
#include "ui/desktop/Activation.h"
#include "ui/desktop/Autostart.h"
#include "ui/desktop/Notifier.h"
#include "ui/desktop/TrayIcon.h"
#include "ui/main/AutoHider.h"
#include "ui/main/MainControls.h"
#include "ui/main/MainLayout.h"
#include "ui/main/MainMenu.h"
#include "ui/main/WindowPlacement.h"
#include "ui/platform/WindowGlue.h"
#include "ui/records/AboutBox.h"
#include "ui/records/HealthWindow.h"
#include "ui/records/HistoryWindow.h"
#include "ui/shared/AppTitle.h"
#include "ui/shared/Button.h"
#include "ui/shared/Fonts.h"
#include "ui/shared/MessageBox.h"
#include "ui/shared/Text.h"

namespace zumbrelo {

TSettings Settings;
TickState Tick;
AnnounceState Announcements;
TForm1* Form1 = nullptr;

namespace {

// Designed client area and outer position.
constexpr int kClientWidth = 338, kClientHeight = 83;
constexpr int kDesignedLeft = 200, kDesignedTop = 100;
// Panel4 keeps its distance to the right edge.
constexpr int kPanel4Right = kClientWidth - FindMainControl("Panel4")->l;

// A control the layout made.
template <typename Control>
Control* Made(const QWidget* form, const char* name) {
  auto* control = form->findChild<Control*>(QLatin1String(name));
  Q_ASSERT(control != nullptr);
  return control;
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
      caption_(QStringLiteral("禁煙カウンター")),
      decimalSeparator_(DecimalSeparator()) {
  Form1 = this;
  SetEndingWindow(this);
  // Module state of one run starts empty.
  Settings = TSettings{};
  Tick = TickState{};
  Announcements = AnnounceState{};
  keeper_ =
      std::make_unique<SettingsKeeper>(std::move(settingsPath), *messages_, decimalSeparator_);
  placement_ = new WindowPlacement(*this);
  connect(placement_, &WindowPlacement::Settled, this, [this](bool exposed) {
    if (exposed) KeepTaskBarEntry();
  });
  autoHide_ = new AutoHider(this,
                            {[this] { return OuterBounds(); }, [this] { hide(); },
                             [this](const WindowBounds& bounds) { ComeBack(bounds); }},
                            [this] { FormMouseMove(); });

  BuildLayout();
  SetTitleWindow(this);

  // One wake a second: each tick arms the next one for just past the coming second.
  Timer1 = new QTimer(this);
  Timer1->setSingleShot(true);
  Timer1->setTimerType(Qt::PreciseTimer);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
  Timer1->start(0);

  // The panel icon: the window's menu and one switch, saved as the notification switch is (made
  // before the load, whose message box lets the counter tick).
  tray_ = new TrayIcon(ContextMenu, this);
  connect(tray_, &TrayIcon::Activated, this, [this] { BringForward(); });
  connect(tray_->Menu(), &QMenu::aboutToShow, menu_, &MainMenu::SyncTicks);
  connect(
      tray_, &TrayIcon::SwitchToggled, this,
      [this](bool on) { SwitchConfirmed(&TSettings::ShowInPanel, on); }, Qt::QueuedConnection);

  FormCreate();
  tray_->SetShown(Settings.ShowInPanel);
}

void TForm1::BringForward(const QByteArray& startupId) {
  autoHide_->ComeBackNow();
  zumbrelo::BringForward(this, startupId);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
  SetEndingWindow(nullptr);
}

void TForm1::BuildLayout() {
  setObjectName(QStringLiteral("Form1"));
  setFont(ProportionalFont());
  setMouseTracking(true);
  placement_->UpdateSizeLimits();
  setGeometry(kDesignedLeft, kDesignedTop, kClientWidth, kClientHeight);

  // The designed controls, made in the table's order.
  for (const MainControl& c : kMainLayout) {
    QWidget* parent =
        std::string_view(c.parent) == "Form1" ? this : findChild<QWidget*>(QLatin1String(c.parent));
    const QString text = c.text != nullptr ? QString::fromUtf8(c.text) : QString();
    switch (c.kind) {
      case MainControlKind::Panel: MakePanel(parent, c.name, c.l, c.t, c.w, c.h); break;
      case MainControlKind::Label: MakeLabel(parent, c.name, text, c.l, c.t, c.w, c.h); break;
      case MainControlKind::Edit: MakeEdit(parent, c.name, text, c.l, c.t, c.w, c.h); break;
      case MainControlKind::Button: MakeButton(parent, c.name, text, c.l, c.t, c.w, c.h); break;
      case MainControlKind::Bar: MakeBar(parent, c.name, c.max, c.l, c.t, c.w, c.h); break;
    }
  }
  Panel1 = Made<QWidget>(this, "Panel1");
  Panel2 = Made<QWidget>(this, "Panel2");
  Panel3 = Made<QWidget>(this, "Panel3");
  Panel4 = Made<QWidget>(this, "Panel4");
  LblByeTimes = Made<QLabel>(this, "LblByeTimes");
  LblFreeCigs = Made<QLabel>(this, "LblFreeCigs");
  LblFreeYens = Made<QLabel>(this, "LblFreeYens");
  LblLongerLife = Made<QLabel>(this, "LblLongerLife");
  Label1 = Made<QLabel>(this, "Label1");
  Label2 = Made<QLabel>(this, "Label2");
  Label3 = Made<QLabel>(this, "Label3");
  Label4 = Made<QLabel>(this, "Label4");
  Label5 = Made<QLabel>(this, "Label5");
  Label6 = Made<QLabel>(this, "Label6");
  Label7 = Made<QLabel>(this, "Label7");
  Label8 = Made<QLabel>(this, "Label8");
  Label9 = Made<QLabel>(this, "Label9");
  Label10 = Made<QLabel>(this, "Label10");
  Label11 = Made<QLabel>(this, "Label11");
  Label12 = Made<QLabel>(this, "Label12");
  EdtPastY = Made<QLineEdit>(this, "EdtPastY");
  EdtPastM = Made<QLineEdit>(this, "EdtPastM");
  EdtPastD = Made<QLineEdit>(this, "EdtPastD");
  EdtPastH = Made<QLineEdit>(this, "EdtPastH");
  EdtPastN = Made<QLineEdit>(this, "EdtPastN");
  EdtPastS = Made<QLineEdit>(this, "EdtPastS");
  EdtFreeCigs = Made<QLineEdit>(this, "EdtFreeCigs");
  EdtFreeYens = Made<QLineEdit>(this, "EdtFreeYens");
  EdtLifeD = Made<QLineEdit>(this, "EdtLifeD");
  EdtLifeH = Made<QLineEdit>(this, "EdtLifeH");
  EdtLifeN = Made<QLineEdit>(this, "EdtLifeN");
  EdtLifeS = Made<QLineEdit>(this, "EdtLifeS");
  EdtLifeL = Made<QLineEdit>(this, "EdtLifeL");
  BtnGoConf = Made<QPushButton>(this, "BtnGoConf");
  BtnClip = Made<QPushButton>(this, "BtnClip");
  Progress1D = Made<QProgressBar>(this, "Progress1D");
  Progress3Ds = Made<QProgressBar>(this, "Progress3Ds");
  BtnClip->setText(FromSjis(Sjis(Txt::ClipFullWidth)));
  EdtFreeCigs->setFont(FixedFont());
  EdtFreeYens->setFont(FixedFont());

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

  // Only these controls start the auto-hide; none of them passes its mouse events on, so a
  // control that is not routed never reaches a routed parent either.
  const QList<QWidget*> routed = {
      Panel2,        LblByeTimes, Label1,   Label2,     Label3,     Label4,      Label5,
      EdtPastY,      EdtPastM,    EdtPastD, EdtPastH,   EdtPastN,   LblFreeCigs, LblFreeYens,
      LblLongerLife, Label9,      Label10,  Label11,    Label12,    EdtLifeD,    EdtLifeH,
      EdtLifeN,      EdtLifeS,    EdtLifeL, Progress1D, Progress3Ds};
  const QList<QWidget*> controls = findChildren<QWidget*>();
  for (QWidget* child : controls) {
    child->setAttribute(Qt::WA_NoMousePropagation, true);
    if (!qobject_cast<QPushButton*>(child) && !qobject_cast<QLineEdit*>(child))
      child->setFocusPolicy(Qt::NoFocus);
  }
  for (QWidget* child : routed) autoHide_->Route(child);
  menu_ = new MainMenu(*this, [] { return Settings.NotifyMilestones; });
  // The edits keep their own menu; every other control shows the window's.
  for (QWidget* child : controls)
    if (!qobject_cast<QLineEdit*>(child)) menu_->TakeRightClicks(child);
  connect(menu_, &MainMenu::SettingsChosen, this, &TForm1::BtnGoConfClick);
  connect(menu_, &MainMenu::CopyChosen, this, &TForm1::BtnClipClick);
  connect(menu_, &MainMenu::NotifyToggled, this,
          [this](bool on) { SwitchConfirmed(&TSettings::NotifyMilestones, on); });
  connect(menu_, &MainMenu::ExitChosen, this, &QWidget::close);
  connect(menu_, &MainMenu::HealthChosen, this, &TForm1::ShowHealth);
  connect(menu_, &MainMenu::HistoryChosen, this, &TForm1::ShowHistory);
  connect(menu_, &MainMenu::RestartChosen, this, &TForm1::StartAfreshClick);
  connect(menu_, &MainMenu::AutostartToggled, this, &TForm1::AutostartClick);
  connect(menu_, &MainMenu::AboutChosen, this, &TForm1::AboutClick);
  menu_->SetStates([this] { return CanStartAfresh(Settings, clock_()); },
                   [this] { return Autostart::ForThisCopy(keeper_->File().Path()).Active(); });
  ContextMenu = menu_->ContextMenu;
  MenuSettings = menu_->MenuSettings;
  MenuCopy = menu_->MenuCopy;
  MenuNotify = menu_->MenuNotify;
  MenuExit = menu_->MenuExit;
  MenuHealth = menu_->MenuHealth;
  MenuHistory = menu_->MenuHistory;
  MenuRestart = menu_->MenuRestart;
  MenuAutostart = menu_->MenuAutostart;
  MenuAbout = menu_->MenuAbout;
  UpdateAccessibleNames();
}

void TForm1::ShowContextMenu(const QPoint& globalPos, bool byKeyboard) {
  menu_->Show(globalPos, byKeyboard);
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
  // The file's time is when the last run ended: milestones reached since were not told.
  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(keeper_->File().Path())));
  if (file.exists())
    Announcements.LastRun = LocalDateTimeOf(file.lastModified().toSecsSinceEpoch());
  keeper_->Load(Settings, bounds);
  // Bounds from another monitor or resolution must not put the window out of reach; the file
  // keeps them until the next save.
  placement_->PlaceStored(bounds);
}

void TForm1::SaveSettings() {
  keeper_->Save(Settings, OuterBounds());
}

void TForm1::ShowSaveFailure() {
  messages_->MsgBox(Sjis(Txt::SaveFailed), 'e');
}

bool TForm1::SaveWithoutInteraction() {
  return keeper_->SaveQuietly(Settings, OuterBounds());
}

const std::string& TForm1::QuietSaveFailure() const {
  return keeper_->QuietFailure();
}

void TForm1::SaveConfirmedSettings() {
  Guarded([this] { SaveSettings(); });
}

void TForm1::SwitchConfirmed(bool TSettings::*field, bool on) {
  if (Settings.*field == on) return;
  Settings.*field = on;
  SettingsConfirmed({field});
  SaveConfirmedSettings();
}

void TForm1::EndWithoutInteraction() {
  if (closed_) return;
  quiet_ = true;
  close();
}

void TForm1::SaveAtExit() {
  if (closed_)
    keeper_->ClearQuietFailure();
  else
    keeper_->SaveIfChanged(Settings, placement_->LastBounds());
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
  placement_->AskFrameBeforeFirstMap();
  // Never placed from the settings: the designed outer position and client area.
  placement_->WantDesigned(kDesignedLeft, kDesignedTop, kClientWidth, kClientHeight);
  placement_->Place();
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  show();
  // The window manager forgets the state of a window it has unmapped; tell it again.
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  FormShow();
  // A window manager may leave a window without a task-bar button unfocused; the window asks.
  Glue().Activate(this);
  placement_->StartPlacing();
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

void TForm1::closeEvent(QCloseEvent* event) {
  if (quiet_) {
    SaveWithoutInteraction();
  } else if (!Guarded([this] { SaveSettings(); })) {
    event->ignore();
    return;
  }
  closed_ = true;
  autoHide_->Stop();
  placement_->Stop();
  event->accept();
  emit Closed();
}

// --- Geometry ---

WindowBounds TForm1::OuterBounds() const {
  return placement_->OuterBounds();
}

void TForm1::SetOuterBounds(const WindowBounds& b) {
  placement_->SetOuterBounds(b);
}

bool TForm1::Placing() const {
  return placement_->Placing();
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The window has no maximise box; a window manager that maximises anyway is undone.
  if (event->type() == QEvent::WindowStateChange && windowState().testFlag(Qt::WindowMaximized))
    setWindowState(windowState() & ~Qt::WindowMaximized);
}

void TForm1::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  placement_->Track();
}

void TForm1::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placement_->Track();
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
  if (visible) placement_->StartPlacing();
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
  keeper_->Confirmed(changed);
}

const TSettings& TForm1::DialogSettings() const {
  return Settings;
}

QString TForm1::ShownCaption(int index) const {
  return index == 0 ? caption_ : LabelCaption(index);
}

void TForm1::DialogConfirmed(const TSettings& settings, const std::vector<SettingsField>& changed) {
  // The dialog edits neither: the counter moved them on while it stood open.
  std::vector<TAttempt> history = std::move(Settings.History);
  const std::int32_t lastMilestone = Settings.LastMilestone;
  Settings = settings;
  Settings.History = std::move(history);
  Settings.LastMilestone = lastMilestone;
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
    if (texts) tray_->SetNextStep(FromSjis(HealthNextLine(Settings.StartTime, Tick.NowTime)));
    tray_->Update(Settings.StartTime, now, texts ? &*texts : nullptr, caption_);
    if (!texts) return;
    if (health_ && health_->isVisible()) health_->Refresh(Settings.StartTime, Tick.NowTime);
    if (history_ && history_->isVisible()) history_->RefreshCurrent(Settings, Tick.NowTime);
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
    const AnnounceResult said =
        AnnounceStep(Announcements, Settings.LastMilestone, Settings.StartTime, Tick.NowTime);
    if (said.Say && Settings.NotifyMilestones)
      SendNotification(FromSjis(AnnouncementSummary(*said.Say)),
                       FromSjis(AnnouncementBody(*said.Say, *texts)));
    // Remembered at once, so a crash never announces the same milestone again; a failure here
    // is told by the save at the close.
    if (said.LastChanged) {
      SettingsConfirmed({&TSettings::LastMilestone});
      keeper_->SaveQuietly(Settings, OuterBounds());
    }
  });
}

void TForm1::ShowHealth() {
  Guarded([this] {
    if (!health_) health_ = new HealthWindow(this);
    health_->Refresh(Settings.StartTime, clock_());
    health_->show();
    health_->raise();
    health_->activateWindow();
  });
}

void TForm1::ShowHistory() {
  Guarded([this] {
    if (!history_) {
      history_ = new HistoryWindow(this, decimalSeparator_);
      connect(history_, &HistoryWindow::DeleteConfirmed, this, [this](std::size_t index) {
        if (index >= Settings.History.size()) return;
        Settings.History.erase(Settings.History.begin() + static_cast<std::ptrdiff_t>(index));
        SaveConfirmedSettings();
        history_->Fill(Settings, clock_());
      });
    }
    history_->Fill(Settings, clock_());
    history_->show();
    history_->raise();
    history_->activateWindow();
  });
}

void TForm1::StartAfreshClick() {
  Guarded([this] {
    if (!CanStartAfresh(Settings, clock_())) return;
    if (!AskYesNo(FromSjis(Sjis(Txt::RestartAsk)), this)) return;
    // The moment of the answer: the question may have stood open a while.
    if (!StartAfresh(Settings, clock_())) return;
    SettingsConfirmed({&TSettings::StartTime, &TSettings::LastMilestone});
    SaveConfirmedSettings();
    if (history_ && history_->isVisible()) history_->Fill(Settings, clock_());
  });
}

void TForm1::AutostartClick(bool on) {
  Guarded([this, on] {
    const Autostart entry = Autostart::ForThisCopy(keeper_->File().Path());
    QString error;
    if (!entry.Set(on, error))
      MsgBox(FromSjis(Sjis(Txt::AutostartFailed)) + QLatin1Char('\n') + error, 'e');
    menu_->SyncTicks();
  });
}

void TForm1::AboutClick() {
  ShowAbout(this);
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
  if (menu_->KeyPressed(*event)) return;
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

void TForm1::FormMouseMove() {
  if (!Settings.HideWindow || !isVisible()) return;
  autoHide_->Hide();
}

void TForm1::ComeBack(const WindowBounds& bounds) {
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  // mutter and metacity leave a released window's client where its frame was; it goes back.
  SetOuterBounds(bounds);
  setAttribute(Qt::WA_ShowWithoutActivating, true);
  show();
  setAttribute(Qt::WA_ShowWithoutActivating, false);
  Glue().SetSkipTaskbar(this, !taskBarVisible_);
  Glue().Activate(this);
  placement_->StartPlacing();
}

void TForm1::SetCursorSource(CursorSource source) {
  autoHide_->SetCursorSource(std::move(source));
}

bool TForm1::AutoHideActive() const {
  return autoHide_->Active();
}

int TForm1::CursorSamples() const {
  return autoHide_->CursorSamples();
}

}  // namespace zumbrelo
