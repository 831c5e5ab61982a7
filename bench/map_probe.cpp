// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded by scripts/bench.sh into the program and into the bare window alike, to mark the
// end of start-up the same way in both: it stands in for libxcb's xcb_map_window and for the
// two calls that put a frame's pixels on the window. At the first map request and at the first
// frame after it, it writes the wall-clock time to $ZUMBRELO_MAP_LOG as "map|frame
// seconds.nanoseconds" and, under callgrind, dumps the instruction counts so far, so that the
// counts end at the same point in both programs whatever the machine's load.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define ZUMBRELO_DUMP(what) CALLGRIND_DUMP_STATS_AT(what)
#else
#define ZUMBRELO_DUMP(what) ((void)(what))
#endif

namespace {

bool mapped = false, framed = false;

void Record(const char* what) {
  ZUMBRELO_DUMP(what);
  const char* path = std::getenv("ZUMBRELO_MAP_LOG");
  if (path == nullptr) return;
  timespec wall{};
  clock_gettime(CLOCK_REALTIME, &wall);
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char line[64];
  const int n = std::snprintf(line, sizeof line, "%s %lld.%09ld\n", what,
                              static_cast<long long>(wall.tv_sec), wall.tv_nsec);
  if (n > 0) (void)!write(fd, line, static_cast<std::size_t>(n));
  close(fd);
}

// xcb's cookies are one unsigned int in a struct; returned as such they keep the C ABI.
struct Cookie {
  unsigned int sequence;
};

template <typename F>
F Real(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Framed() {
  if (mapped && !framed) {
    framed = true;
    Record("frame");
  }
}

}  // namespace

extern "C" Cookie xcb_map_window(void* c, std::uint32_t window) {
  using F = Cookie (*)(void*, std::uint32_t);
  static const F real = Real<F>("xcb_map_window");
  if (!mapped) {
    mapped = true;
    Record("map");
  }
  return real(c, window);
}

extern "C" Cookie xcb_put_image(void* c, std::uint8_t format, std::uint32_t drawable,
                                std::uint32_t gc, std::uint16_t width, std::uint16_t height,
                                std::int16_t x, std::int16_t y, std::uint8_t pad,
                                std::uint8_t depth, std::uint32_t length,
                                const std::uint8_t* data) {
  using F = Cookie (*)(void*, std::uint8_t, std::uint32_t, std::uint32_t, std::uint16_t,
                       std::uint16_t, std::int16_t, std::int16_t, std::uint8_t, std::uint8_t,
                       std::uint32_t, const std::uint8_t*);
  static const F real = Real<F>("xcb_put_image");
  const Cookie cookie =
      real(c, format, drawable, gc, width, height, x, y, pad, depth, length, data);
  Framed();
  return cookie;
}

extern "C" Cookie xcb_shm_put_image(void* c, std::uint32_t drawable, std::uint32_t gc,
                                    std::uint16_t total_width, std::uint16_t total_height,
                                    std::uint16_t src_x, std::uint16_t src_y,
                                    std::uint16_t src_width, std::uint16_t src_height,
                                    std::int16_t dst_x, std::int16_t dst_y, std::uint8_t depth,
                                    std::uint8_t format, std::uint8_t send_event,
                                    std::uint32_t shmseg, std::uint32_t offset) {
  using F =
      Cookie (*)(void*, std::uint32_t, std::uint32_t, std::uint16_t, std::uint16_t, std::uint16_t,
                 std::uint16_t, std::uint16_t, std::uint16_t, std::int16_t, std::int16_t,
                 std::uint8_t, std::uint8_t, std::uint8_t, std::uint32_t, std::uint32_t);
  static const F real = Real<F>("xcb_shm_put_image");
  const Cookie cookie = real(c, drawable, gc, total_width, total_height, src_x, src_y, src_width,
                             src_height, dst_x, dst_y, depth, format, send_event, shmseg, offset);
  Framed();
  return cookie;
}
