#include "ui/Session.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QSessionManager>
#include <QSocketNotifier>

#include "ui/Unit1.h"

namespace zumbrelo {
namespace {

// The self-pipe: the handler only writes the signal's number, the event loop does the rest.
int signalPipe[2] = {-1, -1};

void OnSignal(int signo) {
  const int saved = errno;
  const char byte = static_cast<char>(signo);
  [[maybe_unused]] ssize_t n = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// Qt ends the process with exit() when the X connection breaks; the main window then saves what
// changed since its last save, without touching the dead connection.
void SaveAtExit() {
  if (Form1 != nullptr) Form1->SaveAtExit();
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

SessionEnd::SessionEnd(QObject* parent) : QObject(parent) {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &SessionEnd::SignalArrived);
    struct sigaction action {};
    action.sa_handler = &OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signo : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signo, &action, nullptr);
  }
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
  for (int signo : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(signo, &action, nullptr);
  delete notifier_;
  for (int& fd : signalPipe) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
}

// The log-out asks first: the settings are saved now, without a message box, and the window
// stays until the session manager ends the program (it may still cancel the log-out).
void SessionEnd::CommitData(QSessionManager&) {
  if (Form1 != nullptr) Form1->SaveWithoutInteraction();
}

void SessionEnd::SaveState(QSessionManager& manager) {
  QStringList command = QCoreApplication::arguments();
  if (command.isEmpty()) command.append(QString());
  command[0] = QCoreApplication::applicationFilePath();
  manager.setRestartCommand(command);
  manager.setRestartHint(QSessionManager::RestartIfRunning);
}

// The session manager's "die" reaches the program as a quit that closes the windows: from then
// on the close query asks nothing.
bool SessionEnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Quit && watched == QCoreApplication::instance() &&
      Form1 != nullptr && !Form1->HasClosed()) {
    ended_ = true;
    CancelModals();
    Form1->EndWithoutInteraction();
  }
  return QObject::eventFilter(watched, event);
}

void SessionEnd::SignalArrived() {
  char bytes[16];
  while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {}
  ended_ = true;
  CancelModals();
  if (Form1 != nullptr) Form1->EndWithoutInteraction();
  QCoreApplication::exit(0);
}

}  // namespace zumbrelo
