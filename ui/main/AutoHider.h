// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's auto-hide: which controls start it, and the cursor samples until the way back.
#pragma once

#include <functional>

#include <QObject>
#include <QPoint>
#include <QSet>

#include "base/WindowBounds.h"
#include "rules/AutoHide.h"

class QTimer;
class QWidget;

namespace zumbrelo {

// Takes a window away while the cursor stays within the place where it was, sampling the cursor
// every 100 ms on a timer, and brings it back at the first sample outside.
class AutoHider : public QObject {
  Q_OBJECT
 public:
  using CursorSource = std::function<QPoint()>;
  // What the hiding does to the window.
  struct Window {
    std::function<WindowBounds()> bounds;                 // the outer bounds now
    std::function<void()> hide;                           // takes it away
    std::function<void(const WindowBounds&)> comeBackAt;  // shows it again at these bounds
  };

  // moved: the handler that a mouse move over a routed control runs.
  AutoHider(QObject* parent, Window window, std::function<void()> moved);

  // The control's mouse moves start the auto-hide (through `moved`).
  void Route(QWidget* control);
  bool Routed(const QObject* control) const { return routed_.contains(control); }

  // Hides the window and starts sampling, unless it is away already.
  void Hide();
  void Stop();
  // Brings the window back at once, wherever the cursor is (it was asked for elsewhere).
  void ComeBackNow();

  void SetCursorSource(CursorSource source) { cursor_ = std::move(source); }
  bool Active() const { return active_; }
  int CursorSamples() const { return cursorSamples_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Sample();

  Window window_;
  std::function<void()> moved_;
  CursorSource cursor_;
  QSet<const QObject*> routed_;
  QTimer* timer_ = nullptr;
  bool active_ = false;
  WatchedRect watched_;
  WindowBounds hiddenFrom_;  // outer bounds when the window was taken away
  int cursorSamples_ = 0;
};

}  // namespace zumbrelo
