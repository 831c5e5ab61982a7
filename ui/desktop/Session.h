// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

class QSessionManager;
class QSocketNotifier;

namespace zumbrelo {

// The command that starts the counter again at the next log-in: this run's arguments with the
// program's own path first and the value of --settings replaced by `settingsFile`, the absolute
// path that this run uses (empty: no --settings), so a restore from any folder finds the file,
// and `-session <sessionTag>` after the program (Qt's <id>_<key>; empty: none), so the restored
// copy signs on under its old id.
QStringList RestartCommand(QStringList arguments, const QString& program,
                           const QString& settingsFile, const QString& sessionTag = {});

// What the end of a run asks of the main window.
class EndingWindow {
 public:
  virtual ~EndingWindow() = default;

  // The window has closed for good.
  virtual bool HasClosed() const = 0;
  // The close query without asking anything (no message box; a failed save does not keep the
  // window), and the window closes.
  virtual void EndWithoutInteraction() = 0;
  // The close query's save without any message box; true when the file was written.
  virtual bool SaveWithoutInteraction() = 0;
  // At exit without a close: saves what changed since the last save, touching no window.
  virtual void SaveAtExit() = 0;
  // Why the last save without a message box failed ("path: reason", UTF-8); empty after one
  // that succeeded.
  virtual const std::string& QuietSaveFailure() const = 0;
  // The save-failure message of the close query, for a session manager that lets us speak.
  virtual void ShowSaveFailure() = 0;
};

// The window that the end of this run closes and saves; nullptr while there is none. The main
// window names itself as soon as it is made, so an end during its start-up finds it.
void SetEndingWindow(EndingWindow* window);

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
  // The absolute path of the file that --settings named.
  void SetSettingsFile(const QString& path) { settingsFile_ = path; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CommitData(QSessionManager& manager);
  void SaveState(QSessionManager& manager);
  void SignalArrived();

  QSocketNotifier* notifier_ = nullptr;
  bool ended_ = false;
  bool running_ = false;
  QString settingsFile_;
  std::vector<int> handled_;  // the signals whose handlers we installed
};

}  // namespace zumbrelo
