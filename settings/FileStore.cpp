// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/FileStore.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <vector>

#include "base/Cp932.h"

namespace zumbrelo {
namespace {

class FdCloser {
 public:
  explicit FdCloser(int fd) : fd_(fd) {}
  ~FdCloser() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdCloser(const FdCloser&) = delete;
  FdCloser& operator=(const FdCloser&) = delete;

 private:
  int fd_;
};

std::string ParentOf(const std::string& path) {
  std::string parent = std::filesystem::path(path).parent_path().string();
  return parent.empty() ? "." : parent;
}

void SyncDirectory(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Writes all of `text`; 0 or the errno of the failing write (a write that makes no progress
// counts as a full disk).
int WriteAll(SaveSteps& steps, int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    std::size_t written = 0;
    if (int err = steps.Write(fd, text.data() + done, text.size() - done, written)) return err;
    if (written == 0) return ENOSPC;
    done += std::min(written, text.size() - done);
  }
  return 0;
}

const char kTempInfix[] = ".tmp";
// A save takes milliseconds; a temporary file this old was left by one that ended.
constexpr std::chrono::seconds kStaleAfter{10 * 60};

// Copies every extended attribute of `from` (the POSIX ACL among them) to the open file `fd`.
bool CopyAttributes(const std::string& from, int fd) {
  ssize_t size = ::listxattr(from.c_str(), nullptr, 0);
  if (size < 0) return errno == ENOTSUP;
  if (size == 0) return true;
  std::vector<char> names(static_cast<std::size_t>(size));
  size = ::listxattr(from.c_str(), names.data(), names.size());
  if (size < 0) return false;
  for (const char* name = names.data(); name < names.data() + size; name += std::strlen(name) + 1) {
    ssize_t length = ::getxattr(from.c_str(), name, nullptr, 0);
    if (length < 0) return false;
    std::vector<char> value(static_cast<std::size_t>(length));
    length = ::getxattr(from.c_str(), name, value.data(), value.size());
    if (length < 0) return false;
    if (::fsetxattr(fd, name, value.data(), static_cast<std::size_t>(length), 0) != 0) {
      // The system's own labels are not ours to set: the new file gets the folder's.
      const std::string_view n = name;
      if (n.substr(0, 9) == "security." || n.substr(0, 8) == "trusted.") continue;
      return false;
    }
  }
  return true;
}

enum class Replaced { Done, Failed, Refused };

bool Refusal(int err) {
  return err == EACCES || err == EPERM || err == ENOSPC || err == EDQUOT || err == ENAMETOOLONG;
}

// A full disk or quota stops the temporary file, not a rewrite in place that needs no new space.
Replaced WriteFailure(int err) {
  return err == ENOSPC || err == EDQUOT ? Replaced::Refused : Replaced::Failed;
}

// The whole text goes to a fresh file beside the target, which then replaces the target in one
// step: a failure at any point leaves the old file exactly as it was.
Replaced ReplaceFile(const std::string& target, const struct stat* existing,
                     const std::string& text, SaveSteps& steps) {
  const unsigned mode = existing ? (existing->st_mode & 07777) : 0666;
  std::string temp;
  int fd = -1;
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    temp = target + kTempInfix + std::to_string(::getpid()) + "-" + std::to_string(attempt);
    err = steps.Open(temp, mode, fd);
  }
  // A folder that the user may not write to (or a sticky one with a file by that name), a file
  // system without a free inode or quota, or a name too long for it refuses the temporary file;
  // the existing file can still be rewritten in place.
  if (err != 0) return Refusal(err) ? Replaced::Refused : Replaced::Failed;

  bool open = true;
  auto abandon = [&](Replaced outcome) {
    if (open) steps.Close(fd);
    ::unlink(temp.c_str());
    return outcome;
  };

  if (existing) {
    // The old owner and group, or no replacement: the file must not pass to another user. The
    // new file's own ids count, since a setgid folder gives it the folder's group.
    struct stat made;
    if (::fstat(fd, &made) != 0) return abandon(Replaced::Refused);
    if ((made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0)
      return abandon(Replaced::Refused);
    // Exactly the old bits, whatever the umask (and after fchown, which may clear some).
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) return abandon(Replaced::Refused);
    if (!CopyAttributes(target, fd)) return abandon(Replaced::Refused);
  }
  if (int writeErr = WriteAll(steps, fd, text)) return abandon(WriteFailure(writeErr));
  if (int syncErr = steps.Sync(fd)) return abandon(WriteFailure(syncErr));
  open = false;
  if (int closeErr = steps.Close(fd)) return abandon(WriteFailure(closeErr));
  if (int renameErr = steps.Rename(temp, target)) {
    const bool refused = renameErr == EACCES || renameErr == EPERM || renameErr == EBUSY;
    return abandon(refused ? Replaced::Refused : Replaced::Failed);
  }
  SyncDirectory(ParentOf(target));
  return Replaced::Done;
}

// Writes the text over the existing file: the only way where the folder is not writable, and
// the way that keeps hard links one file. Growing space is reserved first, so a full disk fails
// before the old contents are touched. A shorter text goes out with a NUL after it in the same
// write: the text of a file ends at its first NUL, so a program killed before the truncation
// leaves the new settings, not the new text followed by the old tail.
bool RewriteInPlace(const std::string& target, const std::string& text, SaveSteps& steps) {
  int fd = -1;
  if (steps.OpenExisting(target, fd) != 0) return false;
  bool open = true;
  auto fail = [&] {
    if (open) steps.Close(fd);
    return false;
  };
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return fail();
  const auto size = static_cast<off_t>(text.size());
  if (size > st.st_size && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT))
    return fail();
  if (WriteAll(steps, fd, size < st.st_size ? text + '\0' : text) != 0) return fail();
  if (steps.Truncate(fd, size) != 0) return fail();
  if (steps.Sync(fd) != 0) return fail();
  open = false;
  return steps.Close(fd) == 0;
}

}  // namespace

SettingsError SystemError(const std::string& path, int err) {
  return SettingsError(Utf8ToCp932(path + ": " + std::strerror(err)));
}

int SaveSteps::Open(const std::string& path, unsigned mode, int& fd) {
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  return fd < 0 ? errno : 0;
}

int SaveSteps::OpenExisting(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  return fd < 0 ? errno : 0;
}

int SaveSteps::Write(int fd, const char* data, std::size_t size, std::size_t& written) {
  written = 0;
  for (;;) {
    ssize_t n = ::write(fd, data, size);
    if (n >= 0) {
      written = static_cast<std::size_t>(n);
      return 0;
    }
    if (errno != EINTR) return errno;
  }
}

int SaveSteps::Truncate(int fd, off_t size) {
  return ::ftruncate(fd, size) == 0 ? 0 : errno;
}

int SaveSteps::Sync(int fd) {
  return ::fsync(fd) == 0 ? 0 : errno;
}

int SaveSteps::Close(int fd) {
  return ::close(fd) == 0 ? 0 : errno;
}

int SaveSteps::Rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Stopping at the first NUL also keeps a device such as /dev/zero from being read forever.
// Non-blocking, so a FIFO without a writer reads as empty instead of hanging the program.
std::string ReadText(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw SystemError(path, errno);
  FdCloser closer(fd);
  std::string text;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) break;
      throw SystemError(path, errno);
    }
    if (n == 0) break;
    auto size = static_cast<std::size_t>(n);
    const void* nul = std::memchr(buffer, '\0', size);
    if (nul) {
      text.append(buffer, static_cast<std::size_t>(static_cast<const char*>(nul) - buffer));
      break;
    }
    text.append(buffer, size);
  }
  return text;
}

std::string ResolveLinks(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return current;
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(current, ec);
    if (ec) throw SystemError(current, ec.value());
    current = target.is_absolute() ? target.string()
                                   : (std::filesystem::path(ParentOf(current)) / target).string();
  }
  throw SystemError(path, ELOOP);
}

bool CreateNewFile(const std::string& path, const std::string& text, SaveSteps& steps) {
  const std::string target = ResolveLinks(path);
  int fd = -1;
  if (int err = steps.Open(target, 0666, fd)) {
    if (err == EEXIST) return false;
    throw SystemError(path, err);
  }
  // Nothing half-written stays behind: the next start must find no file and create it anew.
  bool open = true;
  auto fail = [&](int err) {
    if (open) steps.Close(fd);
    ::unlink(target.c_str());
    return SystemError(path, err);
  };
  if (int err = WriteAll(steps, fd, text)) throw fail(err);
  if (int err = steps.Sync(fd)) throw fail(err);
  open = false;
  if (int err = steps.Close(fd)) throw fail(err);
  SyncDirectory(ParentOf(target));
  return true;
}

bool StoreFile(const std::string& target, const struct stat* existing, const std::string& text,
               SaveSteps& steps) {
  if (existing) {
    // Only a regular file can be stored; a file without write permission (or, since root passes
    // every permission check, without any write bit) is read-only to the user.
    // The refusals leave errno saying why, for the line a quiet save writes.
    if (!S_ISREG(existing->st_mode)) {
      errno = S_ISDIR(existing->st_mode) ? EISDIR : EINVAL;
      return false;
    }
    if (::access(target.c_str(), W_OK) != 0) return false;
    if ((existing->st_mode & 0222) == 0) {
      errno = EACCES;
      return false;
    }
    if (existing->st_nlink > 1) return RewriteInPlace(target, text, steps);
  }
  RemoveStaleTemporaries(target);
  switch (ReplaceFile(target, existing, text, steps)) {
    case Replaced::Done: return true;
    case Replaced::Failed: return false;
    case Replaced::Refused: return existing && RewriteInPlace(target, text, steps);
  }
  return false;
}

void RemoveStaleTemporaries(const std::string& target) {
  const std::string dir = ParentOf(target);
  const std::string prefix = std::filesystem::path(target).filename().string() + kTempInfix;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return;
  const std::time_t now = std::time(nullptr);
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    if (name.substr(0, prefix.size()) != prefix) continue;
    // <prefix><pid>-<attempt>, digits only.
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9)
      continue;
    auto digits = [](std::string_view s) {
      return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (!digits(rest.substr(0, dash)) || !digits(rest.substr(dash + 1))) continue;
    // Only age tells a dead save's file: a PID may belong to another namespace or machine.
    struct stat st;
    if (::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    if (now - st.st_mtime <= kStaleAfter.count()) continue;
    ::unlinkat(::dirfd(d), e->d_name, 0);
  }
  ::closedir(d);
}

}  // namespace zumbrelo
