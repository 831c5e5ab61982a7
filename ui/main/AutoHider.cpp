// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main/AutoHider.h"

#include <utility>

#include <QCursor>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace zumbrelo {

AutoHider::AutoHider(QObject* parent, Window window, std::function<void()> moved)
    : QObject(parent),
      window_(std::move(window)),
      moved_(std::move(moved)),
      cursor_([] { return QCursor::pos(); }) {
  timer_ = new QTimer(this);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] { Sample(); });
}

void AutoHider::Route(QWidget* control) {
  control->setMouseTracking(true);
  control->installEventFilter(this);
  routed_.insert(control);
}

bool AutoHider::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove && routed_.contains(watched)) moved_();
  return QObject::eventFilter(watched, event);
}

void AutoHider::Hide() {
  if (active_) return;
  // The place of the window, taken once.
  hiddenFrom_ = window_.bounds();
  watched_ = WatchedRect::From(hiddenFrom_);
  active_ = true;
  window_.hide();
  Sample();
}

void AutoHider::Stop() {
  timer_->stop();
}

void AutoHider::ComeBackNow() {
  if (!active_) return;
  timer_->stop();
  active_ = false;
  window_.comeBackAt(hiddenFrom_);
}

void AutoHider::Sample() {
  if (!active_) return;
  const QPoint p = cursor_();
  ++cursorSamples_;
  if (watched_.Contains(p.x(), p.y())) {
    if (!timer_->isActive()) timer_->start();
    return;
  }
  ComeBackNow();
}

}  // namespace zumbrelo
