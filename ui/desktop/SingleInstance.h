// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace zumbrelo {

// One running copy per settings file and user. The first start on a file holds an flock on a
// lock file named after the file's canonical path, in a folder only the user can reach; the
// kernel drops it when the process dies. That copy listens on a local socket beside the lock; a
// later start on the same file sends it one fixed request, which brings its window forward, and
// ends without touching the file. The request carries the launcher's startup id, so the running
// copy comes forward with the time of the user's launch and ends the launcher's busy cursor.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    Claimed,     // this process runs the counter for the file
    HandedOver,  // another copy runs it and was asked to come forward
    NotHeard,    // another copy holds the file but took no request
    Unclaimed,   // no private folder for the claim: the counter runs without one
  };

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // Claims the settings file (any path; made canonical here) for the user; where another copy
  // holds it, hands it the launcher's startup id (empty: none; one IsStartupId refuses is not
  // sent).
  Claim ClaimFile(const std::string& settingsPath, const QByteArray& startupId = {});
  // Ends the claim: the next start on the file runs a counter of its own.
  void Release();
  // Why the claim could not be made or handed over, for standard error.
  QString Problem() const { return problem_; }

  // The longest startup id the channel carries, and the most bytes it ever reads of a peer.
  static constexpr qsizetype kMaxStartupId = 255;
  static constexpr qsizetype kMaxRequest = 30 + kMaxStartupId + 1;

  // The one request the channel takes: "zumbrelo forward 1\n" (all that earlier copies read, so
  // they still come forward) then "startup-id=<id>\n", the id possibly empty.
  static QByteArray Request(const QByteArray& startupId);
  enum class Received {
    Partial,   // what came so far may still become the request
    Dropped,   // it never can: the peer is cut off
    Complete,  // exactly the request
  };
  // Reads what a peer has sent so far; a complete request puts its startup id into *startupId.
  static Received ReadRequest(QByteArrayView bytes, QByteArray* startupId);

 signals:
  // A later start on the same file asked for the window, for the launch with this startup id.
  void BringForwardRequested(const QByteArray& startupId);

 private:
  void Accept();
  void Serve(QLocalSocket* socket);

  int lockFd_ = -1;
  QString socketPath_;
  QLocalServer* server_ = nullptr;
  QString problem_;
};

// Whether a launcher's startup id (DESKTOP_STARTUP_ID) is one the program passes on: 1 to
// kMaxStartupId characters, each a letter, a digit or one of - _ . : / ; @ + = , ~ (what the
// launchers' ids are made of; nothing in them needs quoting in a startup message).
bool IsStartupId(QByteArrayView id);
}  // namespace zumbrelo
