#pragma once

#include <QObject>

#include <vector>

class QSessionManager;
class QSocketNotifier;

namespace zumbrelo {

// Every way the desktop ends the program runs the main window's close query without asking the
// user anything: a session manager's log-out (commitDataRequest), SIGTERM, SIGHUP and SIGINT,
// and the X connection breaking (what changed since the last save, at exit). A log-out also
// registers the command that starts the counter again at the next log-in.
class SessionEnd : public QObject {
  Q_OBJECT
 public:
  // Installs the signal handlers and connects to the application's session signals.
  explicit SessionEnd(QObject* parent = nullptr);
  ~SessionEnd() override;

  // A signal or the session ended the program (rather than the user closing its window).
  bool Ended() const { return ended_; }
  // The main loop is about to run: from now on a signal saves and closes the window.
  void Running() { running_ = true; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CommitData(QSessionManager& manager);
  void SaveState(QSessionManager& manager);
  void SignalArrived();

  QSocketNotifier* notifier_ = nullptr;
  bool ended_ = false;
  bool running_ = false;
  std::vector<int> handled_;  // the signals whose handlers we installed
};

}  // namespace zumbrelo
