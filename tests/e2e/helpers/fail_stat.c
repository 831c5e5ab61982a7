// SPDX-License-Identifier: GPL-3.0-or-later
// LD_PRELOAD shim: every stat() family call on the path in ZUMBRELO_FAIL_STAT fails with EIO, as
// on a network or FUSE file system with an I/O error.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

// Compares the strings exactly, without resolving them: a relative path or a link to the same file
// does not match. An unset or empty variable matches nothing.
static int Hit(const char* path) {
  const char* failing = getenv("ZUMBRELO_FAIL_STAT");
  return failing && *failing && path && strcmp(path, failing) == 0;
}

// Defines a wrapper with the library function's own name. RTLD_NEXT finds the definition after
// this shim; a plain call would come back to the wrapper. The address is looked up on the first
// forwarded call and kept.
#define FORWARD(name, ret, params, args, path)                \
  ret name params {                                           \
    static ret(*real) params;                                 \
    if (Hit(path)) {                                          \
      errno = EIO;                                            \
      return -1;                                              \
    }                                                         \
    if (!real) real = (ret(*) params)dlsym(RTLD_NEXT, #name); \
    return real args;                                         \
  }

// Each entry point needs its own wrapper, as a program may reach any of them. The variants with a
// directory descriptor compare the path argument alone.
FORWARD(stat, int, (const char* p, struct stat* b), (p, b), p)
FORWARD(stat64, int, (const char* p, struct stat64* b), (p, b), p)
FORWARD(lstat, int, (const char* p, struct stat* b), (p, b), p)
FORWARD(lstat64, int, (const char* p, struct stat64* b), (p, b), p)
FORWARD(fstatat, int, (int d, const char* p, struct stat* b, int f), (d, p, b, f), p)
FORWARD(fstatat64, int, (int d, const char* p, struct stat64* b, int f), (d, p, b, f), p)
FORWARD(statx, int, (int d, const char* p, int f, unsigned m, struct statx* b), (d, p, f, m, b), p)
