// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/desktop/SingleInstance.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <thread>

#include <QCryptographicHash>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include "settings/FileStore.h"

namespace zumbrelo {
namespace {

constexpr std::string_view kRequestHead = "zumbrelo forward 1\nstartup-id=";
static_assert(SingleInstance::kMaxRequest ==
              static_cast<qsizetype>(kRequestHead.size()) + SingleInstance::kMaxStartupId + 1);
constexpr std::string_view kLockHead = "zumbrelo claim 1\n";
constexpr std::string_view kLockSuffix = ".lock";

// A slow or silent peer is dropped after this long, so no one can hold the channel.
constexpr int kPeerTimeoutMs = 2000;
// At most this many peers at once; more are turned away until one is done.
constexpr std::size_t kMaxPeers = 16;
// A pause between two tries of a later start.
constexpr std::chrono::milliseconds kRetryPause{50};

using Clock = std::chrono::steady_clock;

QString Local(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes));
}

QString SystemText(int error) {
  return QString::fromLocal8Bit(std::strerror(error));
}

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// The folder `name` inside `parent` (made 0700 when missing), opened without following a link.
int OpenFolderAt(int parent, const char* name, bool makePrivate) {
  if (::mkdirat(parent, name, 0700) == 0 && makePrivate) {
    // Exactly 0700 whatever the umask.
    const int fd = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) ::fchmod(fd, 0700);
    return fd;
  }
  return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// The user's own folder that nobody else can make or enter: a real folder owned by the user with
// no access for group or others.
bool Private(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 077) == 0;
}

// A home folder that the user owns (root's is root's) and that no other user may write to.
bool OwnHome(const std::string& home) {
  struct stat st;
  return !home.empty() && home.front() == '/' && ::stat(home.c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// The homes to keep the claims in: the password entry's first, so that no variable of a
// session decides it and a start from cron, su, sudo or ssh finds the same claims as one from
// the desktop; $HOME only where the entry's home is not the user's own (nobody's /nonexistent).
std::vector<std::string> Homes() {
  std::vector<std::string> homes;
  if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_dir != nullptr)
    homes.emplace_back(entry->pw_dir);
  if (const char* env = std::getenv("HOME"); env != nullptr && (homes.empty() || homes[0] != env))
    homes.emplace_back(env);
  return homes;
}

// <home>/.local/state/zumbrelo opened, or -1 with the problem.
int FolderUnder(const std::string& home, std::string& folder, QString& problem) {
  if (!OwnHome(home)) {
    problem = Local(home) + QStringLiteral(": no home folder of this user's own");
    return -1;
  }
  Fd at(::open(home.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  int fd = at.get();
  std::string path = home;
  for (const char* name : {".local", "state", "zumbrelo"}) {
    const bool last = std::string_view(name) == "zumbrelo";
    path += std::string("/") + name;
    const int next = fd < 0 ? -1 : OpenFolderAt(fd, name, last);
    if (fd != at.get()) ::close(fd);
    fd = next;
    if (fd < 0) break;
  }
  if (fd >= 0 && Private(fd)) {
    folder = path;
    return fd;
  }
  problem = Local(path) + QStringLiteral(": ") +
            (fd < 0 ? SystemText(errno) : QStringLiteral("not a folder of this user's alone"));
  if (fd >= 0) ::close(fd);
  return -1;
}

// The claims' folder under the user's home, or where no home can hold it /run/user/<uid>/zumbrelo
// (made by the system for the user alone); -1 with the problem when none serves.
int ClaimFolder(std::string& folder, QString& problem) {
  for (const std::string& home : Homes()) {
    QString why;
    const int fd = FolderUnder(home, folder, why);
    if (fd >= 0) return fd;
    if (problem.isEmpty()) problem = why;
  }
  const std::string run = "/run/user/" + std::to_string(::geteuid());
  Fd runFd(::open(run.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (runFd.get() >= 0 && Private(runFd.get())) {
    const int fd = OpenFolderAt(runFd.get(), "zumbrelo", true);
    if (fd >= 0 && Private(fd)) {
      folder = run + "/zumbrelo";
      problem.clear();
      return fd;
    }
    if (fd >= 0) ::close(fd);
  }
  return -1;
}

std::string Hex(unsigned long long value) {
  char out[32];
  std::snprintf(out, sizeof out, "%llx", value);
  return out;
}

// The names of the claim's lock files for the file at `path`: its own device and inode when it
// exists, then its folder's device and inode with its name (the file a link leads to), which a
// save that replaces the file keeps. Empty when neither can be examined.
std::vector<std::string> ClaimNames(const std::string& path, QString& problem) {
  std::vector<std::string> names;
  std::string target;
  try {
    target = ResolveLinks(path);
  } catch (const std::exception&) {
    target = path;
  }
  struct stat st;
  if (::stat(target.c_str(), &st) == 0)
    names.push_back("f-" + Hex(st.st_dev) + "-" + Hex(st.st_ino));
  const std::filesystem::path p(target);
  std::string folder = p.parent_path().string();
  if (folder.empty()) folder = ".";
  const std::string name = p.filename().string();
  if (::stat(folder.c_str(), &st) == 0) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256)
            .toHex()
            .left(24);
    names.push_back("p-" + Hex(st.st_dev) + "-" + Hex(st.st_ino) + "-" + hash.toStdString());
  } else if (names.empty()) {
    problem = Local(folder) + QStringLiteral(": ") + SystemText(errno);
  }
  return names;
}

// An abstract socket address (no file, nothing to squat on disk, always within the length).
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::size_t size = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), size);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + size);
}

bool SameUser(int fd) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
         peer.uid == ::geteuid();
}

// The channel's name in a lock file, when the holder has written it.
std::optional<std::string> ChannelIn(int fd) {
  char buffer[128];
  const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
  if (n <= 0) return std::nullopt;
  const std::string_view text(buffer, static_cast<std::size_t>(n));
  if (text.substr(0, kLockHead.size()) != kLockHead) return std::nullopt;
  const std::string_view rest = text.substr(kLockHead.size());
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos || end == 0 || end > 100) return std::nullopt;
  return std::string(rest.substr(0, end));
}

int RemainingMs(Clock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// Waits for `events` on `fd` until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    const int rc = ::poll(&p, 1, RemainingMs(deadline));
    if (rc > 0) return true;
    if (rc == 0 || errno != EINTR) return false;
  }
}

enum class Asked { Answered, NoAnswer, Unreachable, Stranger };

// One try of the request on a fresh socket: connected, the peer checked, the request sent and
// the answer read, all before the deadline.
Asked AskOnce(const std::string& channel, const QByteArray& request, Clock::time_point deadline) {
  Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0) return Asked::Unreachable;
  sockaddr_un address;
  const socklen_t size = AbstractAddress(channel, address);
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
    // A full backlog (EAGAIN) or no listener yet: another try on another socket.
    return Asked::Unreachable;
  }
  if (!SameUser(fd.get())) return Asked::Stranger;
  qsizetype sent = 0;
  while (sent < request.size()) {
    const ssize_t n = ::send(fd.get(), request.constData() + sent,
                             static_cast<std::size_t>(request.size() - sent), MSG_NOSIGNAL);
    if (n > 0) {
      sent += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitFor(fd.get(), POLLOUT, deadline)) continue;
    return Asked::NoAnswer;
  }
  const std::string_view answer = SingleInstance::kAnswer;
  std::string got;
  while (got.size() < answer.size()) {
    if (!WaitFor(fd.get(), POLLIN, deadline)) return Asked::NoAnswer;
    char buffer[64];
    const ssize_t n =
        ::recv(fd.get(), buffer, std::min(sizeof buffer, answer.size() - got.size()), 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return Asked::NoAnswer;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got == answer ? Asked::Answered : Asked::NoAnswer;
}

}  // namespace

struct SingleInstance::Peer {
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
  QTimer* timer = nullptr;
  QByteArray received;
};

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

SingleInstance::Taken SingleInstance::TakeLock(const std::string& name, int& fd) {
  const std::string file = name + std::string(kLockSuffix);
  // A lock file that its last holder removed meanwhile is left for the one that stands there.
  for (int attempt = 0; attempt < 20; ++attempt) {
    fd = ::openat(folderFd_, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      problem_ = Local(folder_ + "/" + file) + QStringLiteral(": ") + SystemText(errno);
      return Taken::Failed;
    }
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    const int error = errno;
    if (!locked && error != EWOULDBLOCK) {
      problem_ = Local(folder_ + "/" + file) + QStringLiteral(": ") + SystemText(error);
      ::close(fd);
      fd = -1;
      return Taken::Failed;
    }
    struct stat held, named;
    if (::fstat(fd, &held) == 0 &&
        ::fstatat(folderFd_, file.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
      return locked ? Taken::Ours : Taken::Held;
    ::close(fd);
    fd = -1;
  }
  problem_ = Local(folder_ + "/" + file) + QStringLiteral(": replaced again and again");
  return Taken::Failed;
}

SingleInstance::Claim SingleInstance::ClaimFile(const std::string& settingsPath,
                                                const QByteArray& startupId) {
  Release();
  problem_.clear();
  path_ = settingsPath;
  const std::vector<std::string> names = ClaimNames(settingsPath, problem_);
  if (names.empty()) return Claim::Unclaimed;
  folderFd_ = ClaimFolder(folder_, problem_);
  if (folderFd_ < 0) return ClaimAbstract(names, startupId);
  RemoveDeadLocks();
  // A holder that ends while this start asks it leaves its lock free: the claim is taken anew,
  // a few times at most.
  for (int round = 0;; ++round) {
    bool retake = false;
    Claim outcome = Claim::Claimed;
    // In one order for every start, so two starts at once never hold one lock each.
    for (const std::string& name : names) {
      int fd = -1;
      const Taken taken = TakeLock(name, fd);
      if (taken == Taken::Ours) {
        locks_.emplace_back(name, fd);
        continue;
      }
      if (taken == Taken::Failed) {
        Release();
        return Claim::Unclaimed;
      }
      // Another copy runs the counter on this file: ask it for its window and leave.
      for (auto& lock : locks_) {
        ::unlinkat(folderFd_, (lock.first + std::string(kLockSuffix)).c_str(), 0);
        ::close(lock.second);
      }
      locks_.clear();
      outcome = HandOver(fd, name, startupId, retake);
      ::close(fd);
      break;
    }
    if (retake && round < 8) continue;
    if (retake) {
      problem_ = QStringLiteral("the claim changed hands too often");
      Release();
      return Claim::Unclaimed;
    }
    if (outcome != Claim::Claimed) {
      Release();
      return outcome;
    }
    break;
  }
  if (!Listen()) return Claim::Claimed;
  const std::string text = std::string(kLockHead) + channel_ + "\n";
  for (const auto& lock : locks_) {
    if (::pwrite(lock.second, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()) ||
        ::ftruncate(lock.second, static_cast<off_t>(text.size())) != 0)
      problem_ = Local(folder_ + "/" + lock.first + std::string(kLockSuffix)) +
                 QStringLiteral(": ") + SystemText(errno);
  }
  return Claim::Claimed;
}

SingleInstance::Claim SingleInstance::HandOver(int heldFd, const std::string& lockName,
                                               const QByteArray& startupId, bool& retake) {
  const QByteArray request = Request(startupId);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  bool reached = false;
  while (Clock::now() < deadline) {
    // The holder ended meanwhile: its lock is free, and this start takes the claim.
    if (::flock(heldFd, LOCK_EX | LOCK_NB) == 0) {
      ::flock(heldFd, LOCK_UN);
      retake = true;
      return Claim::Claimed;
    }
    if (const std::optional<std::string> channel = ChannelIn(heldFd)) {
      switch (AskOnce(*channel, request, deadline)) {
        case Asked::Answered: return Claim::HandedOver;
        case Asked::NoAnswer: reached = true; break;
        case Asked::Unreachable:
        case Asked::Stranger: break;
      }
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, deadline - Clock::now()));
  }
  problem_ = QStringLiteral("the running copy did not answer within %1 s (%2; claim %3)")
                 .arg(kAnswerWaitMs / 1000)
                 .arg(reached ? QStringLiteral("it took the request but sent no answer")
                              : QStringLiteral("its channel took no connection"))
                 .arg(Local(folder_ + "/" + lockName + std::string(kLockSuffix)));
  return Claim::NotHeard;
}

bool SingleInstance::Listen() {
  for (int attempt = 0; attempt < 8; ++attempt) {
    unsigned char random[16];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) break;
    channel_ =
        "zumbrelo-" +
        QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex().toStdString();
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) break;
    sockaddr_un address;
    const socklen_t size = AbstractAddress(channel_, address);
    // A name taken already (by chance or by someone who guessed) gets another.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) != 0) {
      if (errno == EADDRINUSE) continue;
      break;
    }
    if (::listen(fd.get(), 8) != 0) break;
    AddListener(fd.release());
    return true;
  }
  problem_ = QStringLiteral("the hand-over channel: ") + SystemText(errno);
  channel_.clear();
  return false;
}

void SingleInstance::AddListener(int fd) {
  auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this, fd] { Accept(fd); });
  listeners_.emplace_back(fd, notifier);
}

// Without a folder of the user's own the claim is the abstract socket of each identity itself:
// binding it is exclusive, and the kernel frees it when the process dies. Another user can bind
// such a name first, which is then seen by the peer's uid and reported.
SingleInstance::Claim SingleInstance::ClaimAbstract(const std::vector<std::string>& names,
                                                    const QByteArray& startupId) {
  const QString folderProblem = problem_;
  problem_.clear();
  const QByteArray request = Request(startupId);
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  bool reached = false;
  for (;;) {
    std::string held;
    for (const std::string& name : names) {
      const std::string channel = "zumbrelo-claim-" + std::to_string(::geteuid()) + "-" + name;
      Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      sockaddr_un address;
      const socklen_t size = AbstractAddress(channel, address);
      if (fd.get() >= 0 &&
          ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), size) == 0 &&
          ::listen(fd.get(), 8) == 0) {
        AddListener(fd.release());
        continue;
      }
      if (errno != EADDRINUSE) {
        Release();
        problem_ = folderProblem + QStringLiteral("; the claim's socket: ") + SystemText(errno);
        return Claim::Unclaimed;
      }
      held = channel;
      break;
    }
    if (held.empty()) return Claim::Claimed;
    Release();
    switch (AskOnce(held, request, deadline)) {
      case Asked::Answered: return Claim::HandedOver;
      case Asked::Stranger:
        problem_ = folderProblem + QStringLiteral("; the claim @%1 is held by another user")
                                       .arg(QString::fromStdString(held));
        return Claim::Unclaimed;
      case Asked::NoAnswer: reached = true; break;
      case Asked::Unreachable: break;
    }
    if (Clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::min<Clock::duration>(kRetryPause, deadline - Clock::now()));
  }
  problem_ = QStringLiteral("the running copy did not answer within %1 s (%2; claim @%3)")
                 .arg(kAnswerWaitMs / 1000)
                 .arg(reached ? QStringLiteral("it took the request but sent no answer")
                              : QStringLiteral("its channel took no connection"))
                 .arg(QString::fromStdString("zumbrelo-claim-" + std::to_string(::geteuid()) + "-" +
                                             names.front()));
  return Claim::NotHeard;
}

void SingleInstance::Release() {
  for (auto& peer : peers_) {
    delete peer->notifier;
    delete peer->timer;
    ::close(peer->fd);
  }
  peers_.clear();
  for (auto& listener : listeners_) {
    delete listener.second;
    ::close(listener.first);
  }
  listeners_.clear();
  channel_.clear();
  // Removed while still locked: a start that opened it meanwhile sees it gone and opens anew.
  for (auto& lock : locks_) {
    ::unlinkat(folderFd_, (lock.first + std::string(kLockSuffix)).c_str(), 0);
    ::close(lock.second);
  }
  locks_.clear();
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
}

// Gives up the locks named after what the settings file no longer is; true when there were any.
bool SingleInstance::DropStaleLocks() {
  QString problem;
  const std::vector<std::string> names = ClaimNames(path_, problem);
  if (names.empty()) return false;
  bool dropped = false;
  for (auto it = locks_.begin(); it != locks_.end();) {
    if (std::find(names.begin(), names.end(), it->first) != names.end()) {
      ++it;
      continue;
    }
    ::unlinkat(folderFd_, (it->first + std::string(kLockSuffix)).c_str(), 0);
    ::close(it->second);
    it = locks_.erase(it);
    dropped = true;
  }
  return dropped;
}

// Lock files that no process holds, left by copies that were killed.
void SingleInstance::RemoveDeadLocks() {
  const int dirFd = ::dup(folderFd_);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  int looked = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.size() <= kLockSuffix.size() ||
        name.substr(name.size() - kLockSuffix.size()) != kLockSuffix || ++looked > 200)
      continue;
    Fd fd(::openat(folderFd_, entry->d_name, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) continue;
    struct stat held, named;
    if (::fstat(fd.get(), &held) == 0 &&
        ::fstatat(folderFd_, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        held.st_ino == named.st_ino && S_ISREG(named.st_mode))
      ::unlinkat(folderFd_, entry->d_name, 0);
  }
  ::closedir(dir);
}

void SingleInstance::Accept(int listenFd) {
  for (;;) {
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    // Only the same user may ask; the channel's name is in that user's folder alone.
    if (!SameUser(fd) || peers_.size() >= kMaxPeers) {
      ::close(fd);
      continue;
    }
    auto peer = std::make_unique<Peer>();
    Peer* raw = peer.get();
    raw->fd = fd;
    raw->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(raw->notifier, &QSocketNotifier::activated, this, [this, raw] { Read(raw); });
    raw->timer = new QTimer(this);
    raw->timer->setSingleShot(true);
    connect(raw->timer, &QTimer::timeout, this, [this, raw] { Drop(raw); });
    raw->timer->start(kPeerTimeoutMs);
    peers_.push_back(std::move(peer));
  }
}

void SingleInstance::Read(Peer* peer) {
  // Never more than the longest request is read in.
  char buffer[kMaxRequest];
  const ssize_t n =
      ::recv(peer->fd, buffer, static_cast<std::size_t>(kMaxRequest - peer->received.size()), 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    Drop(peer);
    return;
  }
  peer->received.append(buffer, n);
  QByteArray startupId;
  switch (ReadRequest(peer->received, &startupId)) {
    case Received::Partial:
      if (peer->received.size() >= kMaxRequest) Drop(peer);
      return;
    case Received::Dropped: Drop(peer); return;
    case Received::Complete: {
      // A start that came through a claim this copy no longer stands for (the file it was
      // named after was replaced, and another file got its inode) gets no answer: it finds the
      // claim free and runs. A start of this copy's own file asks again and is answered.
      if (DropStaleLocks()) {
        Drop(peer);
        return;
      }
      const std::string_view answer = kAnswer;
      [[maybe_unused]] const ssize_t sent =
          ::send(peer->fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      Drop(peer);
      emit BringForwardRequested(startupId);
      return;
    }
  }
}

void SingleInstance::Drop(Peer* peer) {
  const auto it = std::find_if(peers_.begin(), peers_.end(),
                               [peer](const std::unique_ptr<Peer>& p) { return p.get() == peer; });
  if (it == peers_.end()) return;
  // Deleted later: this may run inside the notifier's or the timer's own signal.
  peer->notifier->setEnabled(false);
  peer->notifier->deleteLater();
  peer->timer->stop();
  peer->timer->deleteLater();
  ::close(peer->fd);
  peers_.erase(it);
}

bool IsStartupId(QByteArrayView id) {
  if (id.isEmpty() || id.size() > SingleInstance::kMaxStartupId) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.:/;@+=,~").find(c) != std::string_view::npos;
  });
}

}  // namespace zumbrelo
