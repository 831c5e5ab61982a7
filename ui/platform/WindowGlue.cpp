// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/platform/WindowGlue.h"

#include <memory>
#include <utility>

#include <QGuiApplication>
#include <QWidget>

namespace zumbrelo {
namespace {

// The fallback that Glue() creates. Queries answer false or nullopt, the same as a window manager
// without the feature, and Activate still works because the base class carries it.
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

// Falls back to Qt's own activation: the launch id and time have no use here.
void WindowGlue::ActivateForLaunch(QWidget* window, const QByteArray&,
                                   std::optional<std::uint32_t>) {
  Activate(window);
}

void WindowGlue::EndStartup(const QByteArray&) {}

bool WindowGlue::HandOverClipboard(const std::function<void()>&) {
  return false;
}

bool IsX11() {
  return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

std::unique_ptr<WindowGlue>& Installed() {
  // Built on the first call, so the order in which static objects are set up doesn't matter.
  static std::unique_ptr<WindowGlue> glue;
  return glue;
}

}  // namespace

void InstallGlue(std::unique_ptr<WindowGlue> glue) {
  Installed() = std::move(glue);
}

WindowGlue& Glue() {
  std::unique_ptr<WindowGlue>& glue = Installed();
  // Stored rather than returned as a temporary, so the reference stays valid until InstallGlue
  // replaces the glue and destroys the old one.
  if (!glue) glue = std::make_unique<NoGlue>();
  return *glue;
}

}  // namespace zumbrelo
