#include <QApplication>
#include <QClipboard>
#include <QtGlobal>

#include "ui/Session.h"
#include "ui/UiSupport.h"
#include "ui/Unit1.h"
#include "ui/WindowGlue.h"

namespace {

// On X11 a copied text lives only as long as the program that owns it. When no clipboard
// manager takes the report over at exit, stay on without any window and serve it until another
// program takes the clipboard.
void ServeClipboardAfterExit(QApplication& app) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!zumbrelo::IsX11() || !clipboard->ownsClipboard() ||
      zumbrelo::Glue().ClipboardManagerPresent())
    return;
  QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard, &app](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) app.quit();
  });
  app.exec();
}

}  // namespace

int main(int argc, char* argv[]) {
  // Task-bar entry, stay-on-top and the cursor position are X11 notions: under Wayland ask for
  // XWayland.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // With shared-memory images the X server answers every repaint with a completion event, which
  // wakes the program twice more each second; this small window's pixels go over the socket.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Zumbrelo"));
  // The program ends when the main window closes, not when its last visible window goes (the
  // auto-hide hides the only one).
  QApplication::setQuitOnLastWindowClosed(false);
  zumbrelo::SetApplicationTitle(QStringLiteral("Zumbrelo"));

  int result = 0;
  zumbrelo::SessionEnd sessionEnd;
  {
    zumbrelo::TForm1 form;
    QObject::connect(&form, &zumbrelo::TForm1::Closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    form.ShowForm();
    result = app.exec();
  }
  // A log-out or a signal ends the program for good.
  if (!sessionEnd.Ended()) ServeClipboardAfterExit(app);
  return result;
}
