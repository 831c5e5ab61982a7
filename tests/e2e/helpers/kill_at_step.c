// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: counts the steps of a save on one settings file (every write, fsync,
// fdatasync, rename, ftruncate and fallocate on that file or on its temporary files
// "<file>.tmp...", and the fsync or fdatasync of the file's folder, logged as "fsync-folder" or
// "fdatasync-folder") and sends SIGKILL to the process just before step ZUMBRELO_KILL_AT (from 1).
// Each step is appended to ZUMBRELO_KILL_LOG as "<number> <call>", the killed one as
// "<number> <call> killed", so a run without ZUMBRELO_KILL_AT lists the steps of a whole save.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

static long steps;

static int Matches(const char* path) {
  const char* file = getenv("ZUMBRELO_KILL_FILE");
  if (!file || !*file || !path) return 0;
  size_t n = strlen(file);
  return strncmp(path, file, n) == 0 && (path[n] == '\0' || strncmp(path + n, ".tmp", 4) == 0);
}

static int FdPath(int fd, char* path, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, path, size - 1);
  if (n <= 0) return 0;
  path[n] = '\0';
  return 1;
}

static int FdMatches(int fd) {
  char path[4096];
  return FdPath(fd, path, sizeof path) && Matches(path);
}

// Whether fd is open on the folder that holds the settings file.
static int FdIsFolder(int fd) {
  const char* file = getenv("ZUMBRELO_KILL_FILE");
  const char* slash = file ? strrchr(file, '/') : NULL;
  char path[4096];
  if (!slash || !FdPath(fd, path, sizeof path)) return 0;
  size_t n = (size_t)(slash - file);
  return strlen(path) == (n ? n : 1) && strncmp(path, n ? file : "/", n ? n : 1) == 0;
}

// Logs with the raw system call, since write() itself is wrapped here.
static void Step(const char* call) {
  ++steps;
  const char* at = getenv("ZUMBRELO_KILL_AT");
  const int kill_now = at && atol(at) == steps;
  const char* log = getenv("ZUMBRELO_KILL_LOG");
  if (log && *log) {
    int fd =
        (int)syscall(SYS_openat, AT_FDCWD, log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      char line[96];
      int len = snprintf(line, sizeof line, "%ld %s%s\n", steps, call, kill_now ? " killed" : "");
      syscall(SYS_write, fd, line, (size_t)len);
      syscall(SYS_close, fd);
    }
  }
  if (kill_now) kill(getpid(), SIGKILL);
}

#define REAL(name) (__typeof__(name)*)dlsym(RTLD_NEXT, #name)

#define ON_FD(name, ret, params, args) \
  ret name params {                    \
    static __typeof__(name)* real;     \
    if (!real) real = REAL(name);      \
    if (FdMatches(fd)) Step(#name);    \
    return real args;                  \
  }

ON_FD(write, ssize_t, (int fd, const void* b, size_t n), (fd, b, n))
ON_FD(pwrite, ssize_t, (int fd, const void* b, size_t n, off_t o), (fd, b, n, o))
ON_FD(pwrite64, ssize_t, (int fd, const void* b, size_t n, off64_t o), (fd, b, n, o))
ON_FD(writev, ssize_t, (int fd, const struct iovec* v, int n), (fd, v, n))
#define ON_FD_OR_FOLDER(name)          \
  int name(int fd) {                   \
    static __typeof__(name)* real;     \
    if (!real) real = REAL(name);      \
    if (FdMatches(fd)) Step(#name);    \
    if (FdIsFolder(fd)) Step(#name "-folder"); \
    return real(fd);                   \
  }

ON_FD_OR_FOLDER(fsync)
ON_FD_OR_FOLDER(fdatasync)
ON_FD(ftruncate, int, (int fd, off_t s), (fd, s))
ON_FD(ftruncate64, int, (int fd, off64_t s), (fd, s))
ON_FD(fallocate, int, (int fd, int m, off_t o, off_t l), (fd, m, o, l))
ON_FD(fallocate64, int, (int fd, int m, off64_t o, off64_t l), (fd, m, o, l))

int rename(const char* from, const char* to) {
  static __typeof__(rename)* real;
  if (!real) real = REAL(rename);
  if (Matches(from) || Matches(to)) Step("rename");
  return real(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  static __typeof__(renameat)* real;
  if (!real) real = REAL(renameat);
  if (Matches(from) || Matches(to)) Step("renameat");
  return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  static __typeof__(renameat2)* real;
  if (!real) real = REAL(renameat2);
  if (Matches(from) || Matches(to)) Step("renameat2");
  return real(fromDir, from, toDir, to, flags);
}
