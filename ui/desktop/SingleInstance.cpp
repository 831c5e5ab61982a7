// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace zumbrelo {
namespace {

constexpr std::string_view kRequestHead = "zumbrelo forward 1\nstartup-id=";
static_assert(SingleInstance::kMaxRequest ==
              static_cast<qsizetype>(kRequestHead.size()) + SingleInstance::kMaxStartupId + 1);

// A slow or silent peer is dropped after this long, so no one can hold the channel.
constexpr int kPeerTimeoutMs = 2000;
// How long a later start waits for a copy that holds the claim but does not listen yet.
constexpr std::chrono::seconds kConnectWait{5};

// A real folder (no link) of the user that nobody else can enter.
bool PrivateFolder(const std::string& folder) {
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// $XDG_RUNTIME_DIR/zumbrelo when the runtime folder is the user's own, else /tmp/zumbrelo-<uid>.
std::optional<std::string> ClaimFolder(QString& problem) {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/' && PrivateFolder(runtime))
    folder = std::string(runtime) + "/zumbrelo";
  else
    folder = "/tmp/zumbrelo-" + std::to_string(::geteuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    problem = QString::fromLocal8Bit(folder) + QStringLiteral(": ") +
              QString::fromLocal8Bit(std::strerror(errno));
    return std::nullopt;
  }
  if (!PrivateFolder(folder)) {
    problem =
        QString::fromLocal8Bit(folder) + QStringLiteral(": not a folder of this user's alone");
    return std::nullopt;
  }
  return folder;
}

// The file's identity whatever path names it; a file not made yet is named by its folder's.
std::string CanonicalPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(path, ec);
  if (ec) canonical = std::filesystem::absolute(path, ec);
  return canonical.string();
}

}  // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
  Release();
}

QByteArray SingleInstance::Request(const QByteArray& startupId) {
  return QByteArray(kRequestHead.data(), static_cast<qsizetype>(kRequestHead.size())) +
         (IsStartupId(startupId) ? startupId : QByteArray()) + '\n';
}

SingleInstance::Received SingleInstance::ReadRequest(QByteArrayView bytes, QByteArray* startupId) {
  const QByteArrayView head(kRequestHead.data(), static_cast<qsizetype>(kRequestHead.size()));
  if (bytes.size() <= head.size())
    return head.startsWith(bytes) ? Received::Partial : Received::Dropped;
  if (!bytes.startsWith(head)) return Received::Dropped;
  const QByteArrayView rest = bytes.sliced(head.size());
  const qsizetype end = rest.indexOf('\n');
  const QByteArrayView id = end < 0 ? rest : rest.first(end);
  // An empty id is the request without one; anything after the line end is not the request.
  if ((!id.isEmpty() && !IsStartupId(id)) || (end >= 0 && end + 1 != rest.size()))
    return Received::Dropped;
  if (end < 0) return Received::Partial;
  if (startupId != nullptr) *startupId = id.toByteArray();
  return Received::Complete;
}

SingleInstance::Claim SingleInstance::ClaimFile(const std::string& settingsPath,
                                                const QByteArray& startupId) {
  const std::optional<std::string> folder = ClaimFolder(problem_);
  if (!folder) return Claim::Unclaimed;
  const QByteArray name =
      QCryptographicHash::hash(QByteArray::fromStdString(CanonicalPath(settingsPath)),
                               QCryptographicHash::Sha256)
          .toHex()
          .left(32);
  const std::string base = *folder + "/" + name.toStdString();
  const std::string lockPath = base + ".lock";
  socketPath_ = QString::fromLocal8Bit(base + ".sock");

  lockFd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (lockFd_ < 0) {
    problem_ = QString::fromLocal8Bit(lockPath) + QStringLiteral(": ") +
               QString::fromLocal8Bit(std::strerror(errno));
    return Claim::Unclaimed;
  }
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(lockFd_);
    lockFd_ = -1;
    if (error != EWOULDBLOCK) {
      problem_ = QString::fromLocal8Bit(lockPath) + QStringLiteral(": ") +
                 QString::fromLocal8Bit(std::strerror(error));
      return Claim::Unclaimed;
    }
    // Another copy runs the counter on this file: ask it for its window and leave.
    QLocalSocket socket;
    const QDeadlineTimer deadline(kConnectWait);
    while (true) {
      socket.connectToServer(socketPath_);
      if (socket.waitForConnected(500)) break;
      if (deadline.hasExpired()) {
        problem_ = socketPath_ + QStringLiteral(": ") + socket.errorString();
        return Claim::NotHeard;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    const QByteArray request = Request(startupId);
    const bool sent = socket.write(request) == request.size() &&
                      (socket.bytesToWrite() == 0 || socket.waitForBytesWritten(1000));
    if (!sent) problem_ = socketPath_ + QStringLiteral(": ") + socket.errorString();
    socket.disconnectFromServer();
    return sent ? Claim::HandedOver : Claim::NotHeard;
  }

  // The lock is ours, so any socket file left there is a dead copy's.
  QLocalServer::removeServer(socketPath_);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::Accept);
  if (!server_->listen(socketPath_))
    problem_ = socketPath_ + QStringLiteral(": ") + server_->errorString();
  return Claim::Claimed;
}

void SingleInstance::Release() {
  if (server_ != nullptr) {
    server_->close();
    delete server_;
    server_ = nullptr;
  }
  if (lockFd_ >= 0) {
    ::close(lockFd_);
    lockFd_ = -1;
  }
}

void SingleInstance::Accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) Serve(socket);
}

void SingleInstance::Serve(QLocalSocket* socket) {
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  // Only the same user may ask; the folder already keeps others out.
  struct ucred peer {};
  socklen_t size = sizeof peer;
  if (::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                   &size) != 0 ||
      peer.uid != ::geteuid()) {
    socket->abort();
    socket->deleteLater();
    return;
  }
  // Never more than the longest request is read in.
  socket->setReadBufferSize(kMaxRequest);
  auto* timer = new QTimer(socket);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
  timer->start(kPeerTimeoutMs);
  auto received = std::make_shared<QByteArray>();
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
    received->append(socket->read(kMaxRequest - received->size()));
    QByteArray startupId;
    switch (ReadRequest(*received, &startupId)) {
      case Received::Partial:
        if (received->size() >= kMaxRequest) socket->abort();
        break;
      case Received::Dropped: socket->abort(); break;
      case Received::Complete:
        socket->abort();
        emit BringForwardRequested(startupId);
        break;
    }
  });
}

bool IsStartupId(QByteArrayView id) {
  if (id.isEmpty() || id.size() > SingleInstance::kMaxStartupId) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.:/;@+=,~").find(c) != std::string_view::npos;
  });
}

}  // namespace zumbrelo
