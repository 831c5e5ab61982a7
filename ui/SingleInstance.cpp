// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <thread>

#include <QApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include "ui/WindowGlue.h"

namespace zumbrelo {
namespace {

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

QByteArray SingleInstance::Request() {
  return QByteArrayLiteral("zumbrelo forward 1\n");
}

SingleInstance::Claim SingleInstance::ClaimFile(const std::string& settingsPath) {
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
        return Claim::HandedOver;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    socket.write(Request());
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return Claim::HandedOver;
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
  // Never more than the one request is read in.
  const QByteArray request = Request();
  socket->setReadBufferSize(request.size());
  auto* timer = new QTimer(socket);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, socket, &QLocalSocket::abort);
  timer->start(kPeerTimeoutMs);
  auto received = std::make_shared<QByteArray>();
  connect(socket, &QLocalSocket::readyRead, this, [this, socket, received, request] {
    received->append(socket->read(request.size() - received->size()));
    if (!request.startsWith(*received)) {
      socket->abort();
    } else if (*received == request) {
      socket->abort();
      emit BringForwardRequested();
    }
  });
}

void BringForward(QWidget* window) {
  // An open dialog or message box keeps the input: it is the one brought forward.
  QWidget* target = QApplication::activeModalWidget();
  if (target == nullptr) {
    // Not shown yet (a start-up message box is being answered) or ended: nothing to show.
    if (window == nullptr || !window->isVisible()) return;
    target = window;
  }
  if (target->isMinimized()) target->setWindowState(target->windowState() & ~Qt::WindowMinimized);
  target->show();
  Glue().Activate(target);
}

}  // namespace zumbrelo
