// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QSocketNotifier;

namespace zumbrelo {

// One running copy per settings file and user. The first start on a file takes an flock on lock
// files named after the file's identity (its device and inode, and its folder's device and inode
// with its name, so a save that replaces the file keeps the claim), in a folder under the user's
// home that no other user can make or enter; the kernel drops the locks when the process dies.
// That copy listens on an abstract local socket whose random name it writes into the lock files
// (where the user has no such folder, the claim is an abstract socket named after the identity,
// which a peer of another user holding it makes an unclaimed start with a line, never a second
// window on a claim of the user's);
// a later start on the same file (by any name: link, bind mount, relative path), whatever its
// environment, reads the name, checks that the peer is the same user, sends one fixed request,
// which brings the window forward, waits for its answer and ends without touching the file. The
// request carries the launcher's startup id, so the running copy comes forward with the time of
// the user's launch and ends the launcher's busy cursor.
class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class Claim {
    Claimed,     // this process runs the counter for the file
    HandedOver,  // another copy runs it and answered the request
    NotHeard,    // another copy holds the file but did not answer in time
    Unclaimed,   // no private place for the claim: the counter runs without one
  };

  explicit SingleInstance(QObject* parent = nullptr);
  ~SingleInstance() override;

  // Claims the settings file (any path) for the user; where another copy holds it, hands it the
  // launcher's startup id (empty: none; one IsStartupId refuses is not sent).
  Claim ClaimFile(const std::string& settingsPath, const QByteArray& startupId = {});
  // Ends the claim: the next start on the file runs a counter of its own.
  void Release();
  // Why the claim could not be made or handed over, for standard error.
  QString Problem() const { return problem_; }

  // How long a later start waits for the running copy's answer, all retries included.
  static constexpr int kAnswerWaitMs = 5000;
  // The longest startup id the channel carries, and the most bytes it ever reads of a peer.
  static constexpr qsizetype kMaxStartupId = 255;
  static constexpr qsizetype kMaxRequest = 30 + kMaxStartupId + 1;

  // The one request the channel takes: "zumbrelo forward 1\n" then "startup-id=<id>\n", the id
  // possibly empty; the running copy answers it with kAnswer.
  static QByteArray Request(const QByteArray& startupId);
  static constexpr const char* kAnswer = "zumbrelo forwarded\n";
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
  struct Peer;
  enum class Taken { Ours, Held, Failed };
  Taken TakeLock(const std::string& name, int& fd);
  Claim HandOver(int heldFd, const std::string& lockName, const QByteArray& startupId,
                 bool& retake);
  bool Listen();
  void AddListener(int fd);
  Claim ClaimAbstract(const std::vector<std::string>& names, const QByteArray& startupId);
  void Accept(int listenFd);
  void Read(Peer* peer);
  void Drop(Peer* peer);
  void RemoveDeadLocks();
  bool DropStaleLocks();

  std::string path_;  // the settings file claimed
  int folderFd_ = -1;
  std::string folder_;
  std::vector<std::pair<std::string, int>> locks_;  // lock file name, its descriptor
  std::vector<std::pair<int, QSocketNotifier*>> listeners_;
  std::string channel_;  // the abstract socket's name, without its leading NUL
  std::vector<std::unique_ptr<Peer>> peers_;
  QString problem_;
};

// Whether a launcher's startup id (DESKTOP_STARTUP_ID) is one the program passes on: 1 to
// kMaxStartupId characters, each a letter, a digit or one of - _ . : / ; @ + = , ~ (what the
// launchers' ids are made of; nothing in them needs quoting in a startup message).
bool IsStartupId(QByteArrayView id);
}  // namespace zumbrelo
