// SPDX-License-Identifier: GPL-3.0-or-later
// The main window (TForm1): the counter, its buttons, and the settings it owns for the run.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QByteArray>
#include <QPoint>
#include <QWidget>

#include "base/WindowBounds.h"
#include "counter/Announcement.h"
#include "counter/TaskBar.h"
#include "counter/Tick.h"
#include "settings/Settings.h"
#include "settings/SettingsPathSource.h"
#include "ui/DialogOwner.h"
#include "ui/desktop/Session.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QProgressBar;
class QTimer;

namespace zumbrelo {

class AutoHider;
class HealthWindow;
class HistoryWindow;
class MainMenu;
class SettingsKeeper;
class WindowPlacement;
class TrayIcon;

// The main window: the counter, its two buttons and the settings it owns for the whole run.
class TForm1 : public QWidget, public DialogOwner, public EndingWindow {
  Q_OBJECT
 public:
  using Clock = std::function<TDateTime()>;
  using CursorSource = std::function<QPoint()>;

  // Builds the window and runs FormCreate on the settings file next to the executable.
  explicit TForm1(QWidget* parent = nullptr);
  // The same on another settings file and clock (tests).
  TForm1(std::string settingsPath, Clock clock, QWidget* parent = nullptr);
  // The settings file's path asked afresh for each load and save.
  TForm1(SettingsPathSource settingsPath, Clock clock, QWidget* parent = nullptr);
  ~TForm1() override;

  // Brings captions, default button, clip caption, stay-on-top, title bar and task-bar entry
  // into line with Settings.
  void ApplySettings();

  // Form1.Caption: the program's own value (the window title may show the elapsed time).
  const QString& Caption() const { return caption_; }
  // Caption of LblByeTimes (1), LblFreeCigs (2), LblFreeYens (3), LblLongerLife (4).
  QString LabelCaption(int index) const;
  QString ClipButtonCaption() const;

  // The settings dialog was confirmed with OK; the user changed the controls of these fields.
  void SettingsConfirmed(const std::vector<SettingsField>& changed);
  // After OK: the confirmed settings go to the file at once, as the close would write them.
  void SaveConfirmedSettings();
  // A switch of a menu (milestone notifications, the panel icon) was set by the user: the one
  // way a switch reaches the settings, saved at once like a confirmed dialog.
  void SwitchConfirmed(bool TSettings::*field, bool on);

  // The ends of a run without the close box (the session, a signal, a broken X connection).
  void EndWithoutInteraction() override;
  bool SaveWithoutInteraction() override;
  // Saves with the last known outer bounds.
  void SaveAtExit() override;
  bool HasClosed() const override { return closed_; }
  const std::string& QuietSaveFailure() const override;
  void ShowSaveFailure() override;

  // The owner of the settings dialog: the module's Settings, what this window shows, its clock;
  // a confirmed dialog is SettingsConfirmed and ApplySettings.
  QWidget* DialogParent() override { return this; }
  const TSettings& DialogSettings() const override;
  WindowBounds DialogOwnerBounds() const override { return OuterBounds(); }
  QString ShownCaption(int index) const override;
  QString ShownClipCaption() const override { return ClipButtonCaption(); }
  TDateTime Now() const override { return clock_(); }
  void DialogConfirmed(const TSettings& settings,
                       const std::vector<SettingsField>& changed) override;
  // A confirmed quit date must not wait for the close to reach the disk.
  void DialogAccepted() override { SaveConfirmedSettings(); }

  // Shows the window at its outer bounds with the task-bar state set before the map, then runs
  // FormShow. Used at start-up and whenever a style change has hidden the window.
  void ShowForm();

  // The window's outer bounds (frame included) and their inverse.
  WindowBounds OuterBounds() const;
  void SetOuterBounds(const WindowBounds& bounds);

  // The button that Return presses: the focused one, else the default button.
  QPushButton* ReturnTarget() const;

  // State of the window styles as ApplySettings last set them.
  bool StayOnTop() const;
  bool TitleBarSmall() const;
  bool TaskBarVisible() const { return taskBarVisible_; }
  // The window is still being fitted to the frame that the window manager gives it.
  bool Placing() const;
  // Whether a bar is drawn as one band (Smooth) or in segments.
  static bool IsSmooth(const QProgressBar* bar);

  // Auto-hide: the cursor source (tests replace it) and whether the window is away.
  void SetCursorSource(CursorSource source);
  bool AutoHideActive() const;
  int CursorSamples() const;

  // Controls (named as in the form layout).
  QWidget *Panel1 = nullptr, *Panel2 = nullptr, *Panel3 = nullptr, *Panel4 = nullptr;
  QLabel *LblByeTimes = nullptr, *LblFreeCigs = nullptr, *LblFreeYens = nullptr,
         *LblLongerLife = nullptr;
  QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
         *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr, *Label8 = nullptr,
         *Label9 = nullptr, *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr;
  QLineEdit *EdtPastY = nullptr, *EdtPastM = nullptr, *EdtPastD = nullptr, *EdtPastH = nullptr,
            *EdtPastN = nullptr, *EdtPastS = nullptr;
  QLineEdit *EdtFreeCigs = nullptr, *EdtFreeYens = nullptr;
  QLineEdit *EdtLifeD = nullptr, *EdtLifeH = nullptr, *EdtLifeN = nullptr, *EdtLifeS = nullptr,
            *EdtLifeL = nullptr;
  QPushButton *BtnGoConf = nullptr, *BtnClip = nullptr;
  QProgressBar *Progress1D = nullptr, *Progress3Ds = nullptr;
  QTimer* Timer1 = nullptr;  // single shot, armed by each tick for just past the coming second

  // The context menu (a right click outside the edits, the Menu key, Shift+F10) and its items,
  // made and held by MainMenu.
  QMenu* ContextMenu = nullptr;
  QAction *MenuSettings = nullptr, *MenuCopy = nullptr, *MenuNotify = nullptr, *MenuExit = nullptr;
  QAction *MenuHealth = nullptr, *MenuHistory = nullptr, *MenuRestart = nullptr,
          *MenuAutostart = nullptr, *MenuAbout = nullptr;
  // Opens the context menu at a global position; from the keyboard its first item is active.
  void ShowContextMenu(const QPoint& globalPos, bool byKeyboard);

  // Shows the window, back from the auto-hide wherever the cursor is, raised and activated (a
  // click on the panel icon, or a later start handing over with its launcher's startup id).
  void BringForward(const QByteArray& startupId = {});
  // The panel icon.
  TrayIcon* Tray() const { return tray_; }
  // The windows of the body's recovery and of the history, once opened.
  HealthWindow* Health() const { return health_; }
  HistoryWindow* History() const { return history_; }

 signals:
  // The window has closed for good (the close was not abandoned).
  void Closed();

 public slots:
  void BtnGoConfClick();
  void BtnClipClick();
  void Timer1Timer();
  // The menus' further items.
  void ShowHealth();
  void ShowHistory();
  void StartAfreshClick();
  void AutostartClick(bool on);
  void AboutClick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  class Messages;

  void BuildLayout();
  void UpdateAccessibleNames();
  void FormCreate();
  void FormShow();
  void FormMouseMove();
  void LoadSettings();
  void SaveSettings();
  void ComeBack(const WindowBounds& bounds);
  void SetStyles(bool stayOnTop, bool titleBarSmall);
  void SetTaskBarVisible(bool visible);
  void DropNativeWindow();
  void SetLabelCaption(QLabel* label, const QString& text);
  void ApplyBar(QProgressBar* bar, const BarChange& change);
  void ApplyWindowState();
  void KeepTaskBarEntry();
  QPushButton* DefaultButtonBySettings() const;

  std::unique_ptr<Messages> messages_;
  std::unique_ptr<SettingsKeeper> keeper_;
  WindowPlacement* placement_ = nullptr;
  AutoHider* autoHide_ = nullptr;
  MainMenu* menu_ = nullptr;
  Clock clock_;
  QString caption_;
  char decimalSeparator_ = '.';
  bool taskBarVisible_ = true;
  bool utilityTakesEntry_ = false;  // the window manager takes the entry of a utility window
  bool quiet_ = false;              // the close query asks nothing (the session ends)
  bool closed_ = false;             // the window has closed for good
  TrayIcon* tray_ = nullptr;        // the panel icon
  HealthWindow* health_ = nullptr;
  HistoryWindow* history_ = nullptr;
};

// Module state of the main window's unit.
extern TSettings Settings;
extern TickState Tick;
extern AnnounceState Announcements;
extern TForm1* Form1;

}  // namespace zumbrelo
