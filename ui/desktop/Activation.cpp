// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/Activation.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include <QApplication>
#include <QWidget>

#include "ui/platform/WindowGlue.h"

namespace zumbrelo {

std::optional<std::uint32_t> StartupTime(QByteArrayView id) {
  const qsizetype at = id.lastIndexOf(QByteArrayView("_TIME"));
  if (at < 0) return std::nullopt;
  const std::string_view digits(id.data() + at + 5, static_cast<std::size_t>(id.size() - at - 5));
  std::uint32_t time = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), time);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || time == 0)
    return std::nullopt;
  return time;
}

void BringForward(QWidget* window, const QByteArray& startupId) {
  // An open dialog or message box keeps the input: it is the one brought forward.
  QWidget* target = QApplication::activeModalWidget();
  if (target == nullptr) {
    // Not shown yet (a start-up message box is being answered) or ended: nothing to show, but
    // the launcher still learns that its launch is over.
    if (window == nullptr || !window->isVisible()) {
      Glue().EndStartup(startupId);
      return;
    }
    target = window;
  }
  if (target->isMinimized()) target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
  target->show();
  Glue().ActivateForLaunch(target, startupId, StartupTime(startupId));
  Glue().EndStartup(startupId);
}

}  // namespace zumbrelo
