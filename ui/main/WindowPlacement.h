// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's place: its frame, the outer bounds it is to reach, and the rescue from out of
// reach.
#pragma once

#include <optional>

#include <QMargins>
#include <QObject>

#include "base/WindowBounds.h"

class QTimer;
class QWidget;

namespace zumbrelo {

// Places a top-level window by its outer bounds (frame included), although the frame that the
// window manager gives it is known only once it is on the screen: after each show the window
// is fitted again until the frame has stayed the same for a while.
class WindowPlacement : public QObject {
  Q_OBJECT
 public:
  explicit WindowPlacement(QWidget& window);

  // The window's outer bounds now, and the bounds to reach from now on.
  WindowBounds OuterBounds() const;
  void SetOuterBounds(const WindowBounds& bounds);
  // Bounds stored from an earlier run: reached like SetOuterBounds (the default file's size as
  // the designed client area), then, once the window is mapped and its frame known, moved to
  // 200,100 when its title bar is out of reach.
  void PlaceStored(const WindowBounds& stored);
  // Unless bounds are wanted already: the designed outer position with a designed client size.
  void WantDesigned(int left, int top, int clientWidth, int clientHeight);
  // Before the first map: the frame as the window manager says it will be.
  void AskFrameBeforeFirstMap();
  // Moves the window to the wanted bounds within the frame known now.
  void Place();
  // The client's size limits that keep the outer size within its limits.
  void UpdateSizeLimits();
  // After a show (or a change the window manager answers): fit the window again.
  void StartPlacing();
  void Stop();
  bool Placing() const { return placing_; }

  // Outer bounds at the last move or resize while shown (kept for a save without the window).
  void Track();
  const WindowBounds& LastBounds() const { return lastBounds_; }

 signals:
  // The frame has stayed the same for a while; exposed: the window was on the screen.
  void Settled(bool exposed);

 private:
  void CheckFrame();
  void WantStored(const WindowBounds& stored);
  // The stored bounds' title bar checked against the screens' free areas; true when moved.
  bool Rescue();

  QWidget& window_;
  QTimer* frameTimer_ = nullptr;
  QMargins margins_;                    // the frame the window manager gives the window
  bool frameAnswered_ = false;          // margins_ came from the window manager before a map
  std::optional<WindowBounds> wanted_;  // outer bounds to reach once the frame is known
  bool wantedClientSize_ = false;       // W and H of wanted_ are the client area (as designed)
  std::optional<WindowBounds> stored_;  // stored bounds still to be checked for reach
  bool placing_ = false;
  bool shownOnce_ = false;
  int frameChecks_ = 0;
  int unexposedChecks_ = 0;
  WindowBounds lastBounds_;
};

}  // namespace zumbrelo
