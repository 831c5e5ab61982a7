// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowGlue.h"

#include <memory>

#include <QGuiApplication>
#include <QWidget>

#include "ui/X11Glue.h"

namespace zumbrelo {
namespace {

// Gives callers one glue object on either kind of platform: X11Glue under xcb, otherwise this
// class, whose requests do nothing and whose queries answer false or nullopt, while activation
// still goes through Qt in the base class.
class NoGlue : public WindowGlue {
 public:
  void RefreshWindowType(QWidget*) override {}
  void SetNormalWindowType(QWidget*) override {}
  bool SkipsTaskbar(QWidget*) override { return false; }
  void SetSkipTaskbar(QWidget*, bool) override {}
  std::optional<QMargins> RequestFrameExtents(QWidget*) override { return std::nullopt; }
  void SetTextProperty(QWidget*, const char*, const QString&) override {}
  bool ClipboardManagerPresent() override { return false; }
};

}  // namespace

void WindowGlue::Activate(QWidget* window) {
  if (!window) return;
  window->raise();
  window->activateWindow();
}

void WindowGlue::ActivateForLaunch(QWidget* window, const QByteArray&,
                                   std::optional<std::uint32_t>) {
  Activate(window);
}

void WindowGlue::EndStartup(const QByteArray&) {}

bool IsX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

WindowGlue& Glue() {
  // Built once, at the first call, so the application object must exist by then: without it
  // platformName() is empty and NoGlue would stay for the whole run.
  static const std::unique_ptr<WindowGlue> glue =
      IsX11() ? MakeX11Glue() : std::unique_ptr<WindowGlue>(std::make_unique<NoGlue>());
  return *glue;
}

}  // namespace zumbrelo
