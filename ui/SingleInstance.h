// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <string>

class QLocalServer;
class QLocalSocket;
class QWidget;

namespace zumbrelo {

// One running copy per settings file and user. The first start on a file holds an flock on a
// lock file named after the file's canonical path, in a folder only the user can reach; the
// kernel drops it when the process dies. That copy listens on a local socket beside the lock; a
// later start on the same file sends it one fixed request, which brings its window forward, and
// ends without touching the file.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    Claimed,     // this process runs the counter for the file
    HandedOver,  // another copy runs it and was asked to come forward
    Unclaimed,   // no private folder for the claim: the counter runs without one
  };

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // Claims the settings file (any path; made canonical here) for the user.
  Claim ClaimFile(const std::string& settingsPath);
  // Ends the claim: the next start on the file runs a counter of its own.
  void Release();
  // Why the claim could not be made or handed over, for standard error.
  QString Problem() const { return problem_; }

  // The one request the channel takes.
  static QByteArray Request();

 signals:
  // A later start on the same file asked for the window.
  void BringForwardRequested();

 private:
  void Accept();
  void Serve(QLocalSocket* socket);

  int lockFd_ = -1;
  QString socketPath_;
  QLocalServer* server_ = nullptr;
  QString problem_;
};

// Shows, raises and activates the window, as a request from the user.
void BringForward(QWidget* window);

}  // namespace zumbrelo
