// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QByteArray>
#include <QClipboard>
#include <QFile>
#include <QStringList>
#include <QtGlobal>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "counter/Clock.h"
#include "settings/SettingsFile.h"
#include "settings/SettingsPlace.h"
#include "ui/Unit1.h"
#include "ui/desktop/AppIcon.h"
#include "ui/desktop/CommandLine.h"
#include "ui/desktop/Session.h"
#include "ui/desktop/SingleInstance.h"
#include "ui/platform/WindowGlue.h"
#include "ui/platform/X11Glue.h"
#include "ui/shared/AppTitle.h"
#include "ui/shared/MessageBox.h"
#include "ui/shared/QtTexts.h"

namespace {

// The status of a start whose running copy did not answer (the manual page lists it).
constexpr int kNotAnswered = 3;

// On X11 a copied text lives only as long as the program that owns it. Stay on without any
// window and serve the report until another program takes the clipboard, or until a clipboard
// manager says it saved the report: one that takes the hand-over but never answers (Qt would wait
// five seconds for it on the way out, and the report could be lost) leaves the serving to us.
void ServeClipboardAfterExit(QApplication& app) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!zumbrelo::IsX11() || !clipboard->ownsClipboard()) return;
  zumbrelo::Glue().HandOverClipboard([&app] { app.quit(); });
  QObject::connect(clipboard, &QClipboard::changed, &app, [clipboard, &app](QClipboard::Mode mode) {
    if (mode == QClipboard::Clipboard && !clipboard->ownsClipboard()) app.quit();
  });
  app.exec();
}

// Qt's platform messages of the start are held back: when the display cannot be opened, one
// line of the program's own says so; otherwise they go out as usual.
QtMessageHandler qtHandler = nullptr;
struct HeldMessage {
  QtMsgType type;
  QByteArray category;
  QString text;
};
std::vector<HeldMessage> held;
std::string displayName;  // -display, else $DISPLAY; empty when neither names one

void StartMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type == QtFatalMsg) {
    // The platform could not start: one line and status 1, no abort and no core dump.
    const std::string problem = zumbrelo::X11DisplayProblem(displayName);
    if (problem.empty())
      std::fprintf(stderr, "zumbrelo: %s\n", text.toLocal8Bit().constData());
    else if (displayName.empty())
      std::fprintf(stderr, "zumbrelo: no X display: %s\n", problem.c_str());
    else
      std::fprintf(stderr, "zumbrelo: cannot open the X display \"%s\": %s\n", displayName.c_str(),
                   problem.c_str());
    std::fflush(stderr);
    ::_exit(1);
  }
  const std::string_view category = context.category != nullptr ? context.category : "";
  if (category.substr(0, 7) == "qt.qpa.") {
    held.push_back({type, QByteArray(context.category), text});
    return;
  }
  qtHandler(type, context, text);
}

}  // namespace

int main(int argc, char* argv[]) {
  // The command line is read before the window system is touched: --help, --version and a bad
  // option need no display and open no window.
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << zumbrelo::ArgumentText(argv[i]);
  QString out, err;
  const zumbrelo::CommandLine commandLine =
      zumbrelo::ParseCommandLine(arguments, QStringLiteral(ZUMBRELO_VERSION), out, err);
  if (commandLine.exitCode) {
    std::fputs(out.toLocal8Bit().constData(), stdout);
    std::fputs(err.toLocal8Bit().constData(), stderr);
    return *commandLine.exitCode;
  }

  // Task-bar entry, stay-on-top and the cursor position are X11 notions: under Wayland ask for
  // XWayland.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // With shared-memory images the X server answers every repaint with a completion event, which
  // wakes the program twice more each second; this small window's pixels go over the socket.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");

  // The launcher's startup id, read before Qt takes it out of the environment: a later start on
  // a file that another copy runs hands it over.
  QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
  if (!zumbrelo::IsStartupId(startupId)) startupId.clear();

  displayName = commandLine.display.value_or(qEnvironmentVariable("DISPLAY").toStdString());
  qtHandler = qInstallMessageHandler(&StartMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);
  for (const HeldMessage& message : held) {
    const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
    qtHandler(message.type, context, message.text);
  }
  held.clear();
  if (zumbrelo::IsX11()) zumbrelo::InstallGlue(zumbrelo::MakeX11Glue());
  QApplication::setApplicationName(QStringLiteral("Zumbrelo"));
  QApplication::setApplicationVersion(QStringLiteral(ZUMBRELO_VERSION));
  QGuiApplication::setDesktopFileName(QString::fromLatin1(zumbrelo::kAppId));
  // Every window of the program carries the icon (_NET_WM_ICON), so task bars show it.
  QApplication::setWindowIcon(zumbrelo::ApplicationIcon());
  // The program ends when the main window closes, not when its last visible window goes (the
  // auto-hide hides the only one).
  QApplication::setQuitOnLastWindowClosed(false);
  zumbrelo::SetApplicationTitle(QStringLiteral("Zumbrelo"));
  // Qt's own texts (the edit menu, standard buttons) speak the program's language.
  zumbrelo::LoadQtJapanese();

  // The signals end the program from here on, also at a start-up message box.
  zumbrelo::SessionEnd sessionEnd;

  // The place is chosen once for the run. A per-user folder that cannot
  // be made is reported like any file error; the load then reports the file it could not create.
  std::string settingsPath;
  bool besideExecutable = false;
  zumbrelo::Guarded([&] {
    const zumbrelo::PlaceFacts facts = zumbrelo::CurrentPlaceFacts(commandLine.settingsFile);
    const zumbrelo::SettingsPlace place = zumbrelo::ChooseSettingsPlace(facts);
    settingsPath = place.path;
    if (commandLine.settingsFile)
      sessionEnd.SetSettingsFile(QFile::decodeName(QByteArray::fromStdString(settingsPath)));
    besideExecutable = !commandLine.settingsFile && place.path == facts.besideExecutable;
    if (!place.folderToCreate.empty()) zumbrelo::CreateSettingsFolder(place.folderToCreate);
  });
  // Beside the executable the path follows the program's folder, asked afresh at each load and
  // save, so a renamed folder still saves.
  zumbrelo::SettingsPathSource pathSource =
      besideExecutable ? zumbrelo::ExecutableSettingsPath()
                       : zumbrelo::SettingsPathSource([settingsPath] { return settingsPath; });

  // One counter per settings file: a later start on the same file hands over to the running
  // copy and ends before the file is read.
  zumbrelo::SingleInstance single;
  if (!settingsPath.empty()) {
    const zumbrelo::SingleInstance::Claim claim = single.ClaimFile(settingsPath, startupId);
    if (!single.Problem().isEmpty())
      std::fprintf(stderr, "zumbrelo: %s\n", single.Problem().toLocal8Bit().constData());
    if (claim == zumbrelo::SingleInstance::Claim::HandedOver) return 0;
    if (claim == zumbrelo::SingleInstance::Claim::NotHeard) {
      // No window of this run answers the launch: its busy cursor ends here.
      zumbrelo::Glue().EndStartup(startupId);
      return kNotAnswered;
    }
  }

  int result = 0;
  {
    zumbrelo::TForm1 form(std::move(pathSource), &zumbrelo::CurrentLocalDateTime);
    QObject::connect(&single, &zumbrelo::SingleInstance::BringForwardRequested, &form,
                     [&form](const QByteArray& id) { form.BringForward(id); });
    // A copy that stays only to serve the clipboard holds no claim.
    QObject::connect(&form, &zumbrelo::TForm1::Closed, &single, &zumbrelo::SingleInstance::Release);
    QObject::connect(&form, &zumbrelo::TForm1::Closed, &app, &QApplication::quit,
                     Qt::QueuedConnection);
    form.ShowForm();
    sessionEnd.Running();
    result = app.exec();
  }
  // A log-out or a signal ends the program for good.
  if (!sessionEnd.Ended()) ServeClipboardAfterExit(app);
  return result;
}
