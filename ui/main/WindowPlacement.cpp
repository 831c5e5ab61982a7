// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/WindowPlacement.h"

#include <vector>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "rules/WindowFrame.h"
#include "rules/WindowPlace.h"
#include "ui/platform/WindowGlue.h"

namespace zumbrelo {

namespace {

// 25 ms apart: five seconds for the first map.
constexpr int kMaxUnexposedChecks = 200;

FrameMargins Frame(const QMargins& m) {
  return FrameMargins{m.left(), m.top(), m.right(), m.bottom()};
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

WindowPlacement::WindowPlacement(QWidget& window) : QObject(&window), window_(window) {
  frameTimer_ = new QTimer(this);
  frameTimer_->setInterval(25);
  connect(frameTimer_, &QTimer::timeout, this, [this] { CheckFrame(); });
}

WindowBounds WindowPlacement::OuterBounds() const {
  const QRect g = window_.geometry();
  QWindow* handle = window_.windowHandle();
  const QMargins m = (window_.isVisible() && handle) ? handle->frameMargins() : margins_;
  return OuterFromClient({g.x(), g.y(), g.width(), g.height()}, Frame(m));
}

void WindowPlacement::SetOuterBounds(const WindowBounds& bounds) {
  wanted_ = bounds;
  wantedClientSize_ = false;
  Place();
}

void WindowPlacement::PlaceStored(const WindowBounds& stored) {
  stored_ = stored;
  lastBounds_ = stored;
  WantStored(stored);
  Place();
}

void WindowPlacement::WantStored(const WindowBounds& stored) {
  // A window never resized opens with the designed client area under whatever frame it gets;
  // any other stored size is outer bounds.
  wantedClientSize_ = HasDefaultSize(stored);
  wanted_ = wantedClientSize_
                ? WindowBounds{stored.X, stored.Y, kDesignedClientWidth, kDesignedClientHeight}
                : stored;
}

void WindowPlacement::WantDesigned(int left, int top, int clientWidth, int clientHeight) {
  if (wanted_) return;
  wanted_ = WindowBounds{left, top, clientWidth, clientHeight};
  wantedClientSize_ = true;
}

void WindowPlacement::AskFrameBeforeFirstMap() {
  // Later shows know the frame already; only the first one asks and waits for it.
  if (shownOnce_) return;
  shownOnce_ = true;
  if (const std::optional<QMargins> frame = Glue().RequestFrameExtents(&window_)) {
    margins_ = *frame;
    frameAnswered_ = true;
    UpdateSizeLimits();
  }
}

void WindowPlacement::Place() {
  if (!wanted_) return;
  const ClientArea client = ClientFromOuter(*wanted_, Frame(margins_), wantedClientSize_);
  window_.setGeometry(client.X, client.Y, client.W, client.H);
}

void WindowPlacement::UpdateSizeLimits() {
  // The client sizes of the design, whatever frame the window manager draws around them.
  const SizeLimits limits = DesignedClientLimits();
  window_.setMinimumSize(limits.MinW, limits.MinH);
  window_.setMaximumSize(limits.MaxW, limits.MaxH);
}

void WindowPlacement::StartPlacing() {
  frameChecks_ = 0;
  unexposedChecks_ = 0;
  placing_ = true;
  frameTimer_->start();
}

void WindowPlacement::Stop() {
  frameTimer_->stop();
}

void WindowPlacement::Track() {
  if (window_.isVisible()) lastBounds_ = OuterBounds();
}

bool WindowPlacement::Rescue() {
  const WindowBounds stored = *stored_;
  stored_.reset();
  const WindowBounds placed = ReachableBounds(stored, margins_.top(), ScreenAreas());
  if (placed == stored) return false;
  WantStored(placed);
  Place();
  StartPlacing();
  return true;
}

void WindowPlacement::CheckFrame() {
  // The frame is known only once the window is on the screen, which a busy machine may take a
  // while to reach; a window that never gets there ends the placing after a few seconds.
  QWindow* handle = window_.windowHandle();
  const bool exposed = window_.isVisible() && handle && handle->isExposed();
  // A window wholly off the screens is never exposed: the frame that the window manager named
  // before the map decides its rescue.
  if (!exposed && stored_ && frameAnswered_ && window_.isVisible() && Rescue()) return;
  if (!exposed && ++unexposedChecks_ < kMaxUnexposedChecks) return;
  ++frameChecks_;
  if (exposed) {
    const QMargins frame = handle->frameMargins();
    if (frame != margins_) {
      margins_ = frame;
      UpdateSizeLimits();
      if (placing_) Place();
      frameChecks_ = 0;
    }
  }
  // Once the frame has stayed the same for a while the placing is done.
  if (frameChecks_ >= 4) {
    if (stored_ && Rescue()) return;
    frameTimer_->stop();
    placing_ = false;
    wanted_.reset();
    wantedClientSize_ = false;
    emit Settled(exposed);
  }
}

}  // namespace zumbrelo
