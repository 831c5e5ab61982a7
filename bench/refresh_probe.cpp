// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into the program by scripts/bench.sh to see when each refresh happens, without any
// trace in the program itself: it stands in for QLineEdit::setText, and writes the wall-clock
// time of the first call of each burst (one burst is one refresh) to $ZUMBRELO_PROBE_LOG as
// "seconds.nanoseconds", then calls Qt's own.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

std::int64_t Ns(const timespec& t) {
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

void Record() {
  static const int fd = [] {
    const char* path = std::getenv("ZUMBRELO_PROBE_LOG");
    return path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
  }();
  static std::int64_t lastMono = 0;
  timespec wall{}, mono{};
  clock_gettime(CLOCK_REALTIME, &wall);
  clock_gettime(CLOCK_MONOTONIC, &mono);
  // The edits of one refresh are set within microseconds; 100 ms apart is another refresh.
  const bool first = Ns(mono) - lastMono > 100'000'000;
  lastMono = Ns(mono);
  if (!first || fd < 0) return;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%lld.%09ld\n",
                              static_cast<long long>(wall.tv_sec), wall.tv_nsec);
  if (n > 0) (void)!write(fd, line, static_cast<std::size_t>(n));
}

}  // namespace

// QLineEdit::setText(const QString&), by its mangled name so that no Qt header is needed.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the symbol to interpose is Qt's own.
extern "C" void _ZN9QLineEdit7setTextERK7QString(void* self, const void* text) {
  using SetText = void (*)(void*, const void*);
  static const SetText real =
      reinterpret_cast<SetText>(dlsym(RTLD_NEXT, "_ZN9QLineEdit7setTextERK7QString"));
  Record();
  real(self, text);
}
