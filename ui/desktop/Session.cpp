// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/Session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSessionManager>
#include <QSocketNotifier>

#include "base/Texts.h"
#include "settings/CaptionList.h"
#include "settings/SettingsFile.h"

namespace zumbrelo {
namespace {

EndingWindow* ending = nullptr;

// The self-pipe: the handler only writes the signal's number, the event loop does the rest.
int signalPipe[2] = {-1, -1};

void OnSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// The one line a failed save leaves where nobody can be asked.
void ReportFailure(const std::string& failure) {
  std::fprintf(stderr, "zumbrelo: %s\n", failure.c_str());
  std::fflush(stderr);
}

// Qt ends the process with exit(1) when the X connection breaks; the main window then saves
// what changed since its last save, without touching the dead connection, and the status tells
// what became of it: 1 with the line after a failed save, 0 otherwise. The program's own ends
// come here with the window gone.
void SaveAtExit() {
  if (ending == nullptr) return;
  ending->SaveAtExit();
  const bool failed = !ending->QuietSaveFailure().empty();
  if (failed) ReportFailure(ending->QuietSaveFailure());
  std::fflush(nullptr);
  std::_Exit(failed ? 1 : 0);
}

// Ends every open modal dialog and message box as if cancelled: nothing of them is stored.
void CancelModals() {
  while (QWidget* modal = QApplication::activeModalWidget()) {
    auto* dialog = qobject_cast<QDialog*>(modal);
    if (dialog == nullptr) {
      modal->close();
      if (QApplication::activeModalWidget() == modal) break;
      continue;
    }
    dialog->done(QDialog::Rejected);
    if (QApplication::activeModalWidget() == modal) break;
  }
}

}  // namespace

void SetEndingWindow(EndingWindow* window) {
  ending = window;
}

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::SignalArrived);
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) {
      // A hang-up or interrupt ignored by whoever started us (nohup) stays ignored.
      struct sigaction before {};
      if (signo != SIGTERM && ::sigaction(signo, nullptr, &before) == 0 &&
          before.sa_handler == SIG_IGN)
        continue;
      ::sigaction(signo, &action, nullptr);
      handled_.push_back(signo);
    }
  }
  // The save at exit runs after every static made later is gone: what it reads is made first.
  (void)DefaultSettingsText();
  (void)DefaultLabelCaptions();
  (void)Sjis(Txt::SaveFailed);
  static const bool atExit = std::atexit(&zumbrelo::SaveAtExit) == 0;
  (void)atExit;

  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app != nullptr) {
    connect(app, &QGuiApplication::commitDataRequest, this, &SessionEnd::CommitData,
            Qt::DirectConnection);
    connect(app, &QGuiApplication::saveStateRequest, this, &SessionEnd::SaveState,
            Qt::DirectConnection);
    app->installEventFilter(this);
  }
}

SessionEnd::~SessionEnd() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signo : handled_) ::sigaction(signo, &action, nullptr);
  delete notifier_;
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// The log-out asks first: the settings are saved now, without a message box, and the window
// stays until the session manager ends the program (it may still cancel the log-out).
void SessionEnd::CommitData(QSessionManager& manager) {
  if (ending == nullptr || ending->SaveWithoutInteraction()) return;
  // The user may still cancel the log-out once told; without leave to speak, the line is all.
  if (manager.allowsErrorInteraction()) {
    ending->ShowSaveFailure();
    manager.release();
  } else {
    ReportFailure(ending->QuietSaveFailure());
  }
}

QStringList RestartCommand(QStringList arguments, const QString& program,
                           const QString& settingsFile, const QString& sessionTag) {
  if (arguments.isEmpty()) arguments.append(QString());
  arguments[0] = program;
  // The tag of an earlier session is this run's no longer; Qt's own command puts it first.
  for (qsizetype i = 1; i < arguments.size();) {
    if (arguments[i] == QLatin1String("--")) break;
    if (arguments[i] == QLatin1String("-session"))
      arguments.remove(i, std::min<qsizetype>(2, arguments.size() - i));
    else
      ++i;
  }
  if (!sessionTag.isEmpty()) {
    arguments.insert(1, sessionTag);
    arguments.insert(1, QStringLiteral("-session"));
  }
  if (settingsFile.isEmpty()) return arguments;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QLatin1String("--")) break;
    for (const QLatin1String name : {QLatin1String("--settings"), QLatin1String("-settings")}) {
      if (argument == name && i + 1 < arguments.size()) {
        arguments[++i] = settingsFile;
        break;
      }
      if (argument.startsWith(name + QLatin1Char('='))) {
        arguments[i] = name + QLatin1Char('=') + settingsFile;
        break;
      }
    }
  }
  return arguments;
}

void SessionEnd::SaveState(QSessionManager& manager) {
  // The session id goes with the command, as in Qt's own, so a restored copy signs on under it.
  manager.setRestartCommand(
      RestartCommand(QCoreApplication::arguments(), QCoreApplication::applicationFilePath(),
                     settingsFile_, manager.sessionId() + QLatin1Char('_') + manager.sessionKey()));
  manager.setRestartHint(QSessionManager::RestartIfRunning);
}

// The session manager's "die" reaches the program as a quit that closes the windows: from then
// on the close query asks nothing.
bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() &&
      ending != nullptr && !ending->HasClosed()) {
    ended_ = true;
    CancelModals();
    ending->EndWithoutInteraction();
  }
  return QObject::eventFilter(watched, event);
}

void SessionEnd::SignalArrived() {
  char bytes[16];
  while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
  // Before the main loop nothing the user set has changed: a signal at a start-up message box
  // ends the program there, without a save.
  if (!running_) {
    std::fflush(nullptr);
    ::_exit(0);
  }
  // A further signal while the first one is being handled changes nothing.
  if (ended_) return;
  ended_ = true;
  CancelModals();
  int status = 0;
  if (ending != nullptr && !ending->HasClosed()) {
    ending->EndWithoutInteraction();
    // A signal at the box of a failed save finds a close under way, which a second close does
    // not enter: the save is tried again here, so the status says what became of it.
    if (!ending->HasClosed()) ending->SaveWithoutInteraction();
    if (!ending->QuietSaveFailure().empty()) {
      ReportFailure(ending->QuietSaveFailure());
      status = 1;
    }
  }
  QCoreApplication::exit(status);
}

}  // namespace zumbrelo
