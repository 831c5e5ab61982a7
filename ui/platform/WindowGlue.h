// SPDX-License-Identifier: GPL-3.0-or-later
// Window-manager glue: window type, task-bar state, frame extents, activation, window properties.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QMargins>
#include <QString>

class QWidget;

namespace zumbrelo {

// What the windows ask of the window manager beyond Qt. On X11 these are EWMH requests and
// properties; elsewhere, and on the offscreen platform of the tests, they do nothing.
class WindowGlue {
 public:
  virtual ~WindowGlue() = default;

  // Writes the window type of a native window again; Qt writes it only when the type attribute
  // changes on an existing window.
  virtual void RefreshWindowType(QWidget* window) = 0;
  // Writes the normal window type in place of the one Qt wrote, on the window as it is now.
  virtual void SetNormalWindowType(QWidget* window) = 0;
  // Whether the window manager has taken the task-bar entry of a mapped window away.
  virtual bool SkipsTaskbar(QWidget* window) = 0;
  // Task-bar entry of a top-level window: _NET_WM_STATE_SKIP_TASKBAR, written into the property
  // while the window is unmapped and sent to the window manager while it is mapped.
  virtual void SetSkipTaskbar(QWidget* window, bool skip) = 0;
  // Asks the window manager for the frame it would give the window (_NET_REQUEST_FRAME_EXTENTS)
  // and waits briefly for the answer; nullopt when there is none.
  virtual std::optional<QMargins> RequestFrameExtents(QWidget* window) = 0;
  // Brings a window to the front and asks for the focus (Qt's request, on every platform; on X11
  // _NET_ACTIVE_WINDOW with source 1 and the last event's time, sent at the map when unmapped).
  virtual void Activate(QWidget* window);
  // Activates a shown window for a launcher's launch: on X11 the window names the launch
  // (_NET_STARTUP_ID) and asks for the focus with _NET_ACTIVE_WINDOW, source 1 and the launch's
  // time; without that time, or elsewhere, as Activate.
  virtual void ActivateForLaunch(QWidget* window, const QByteArray& startupId,
                                 std::optional<std::uint32_t> launchTime);
  // Ends a launcher's startup sequence (on X11 "remove:" on _NET_STARTUP_INFO), so its busy
  // cursor stops; the id is one IsStartupId accepts, and an empty one does nothing.
  virtual void EndStartup(const QByteArray& startupId);
  // A UTF8_STRING property on a top-level window's native window, for scripts to read.
  virtual void SetTextProperty(QWidget* window, const char* name, const QString& text) = 0;
  // Whether a program (a clipboard manager) would take over the clipboard when this one ends.
  virtual bool ClipboardManagerPresent() = 0;
  // Asks the clipboard manager to save the clipboard that this program owns (on X11 SAVE_TARGETS
  // on CLIPBOARD_MANAGER) and returns at once; `saved` runs when the manager says it took the
  // text. False when no manager runs. A manager that never answers never calls it back.
  virtual bool HandOverClipboard(const std::function<void()>& saved);
};

// Whether the application runs on X11.
bool IsX11();
// The glue of the platform that the application runs on, chosen where the program is put
// together; the do-nothing glue until one is installed.
void InstallGlue(std::unique_ptr<WindowGlue> glue);
WindowGlue& Glue();

}  // namespace zumbrelo
