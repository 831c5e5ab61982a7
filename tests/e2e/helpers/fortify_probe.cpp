// SPDX-License-Identifier: GPL-3.0-or-later
// Built with the program's options: a formatted write into a buffer of known size, which a
// fortified build turns into __snprintf_chk. The program itself makes only libc calls that the
// compiler proves safe, so hardening-check cannot see its fortification; this probe can.
#include <cstdio>

int main(int argc, char* argv[]) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%d %s", argc, argv[0]);
  return std::puts(buffer) < 0 ? 1 : 0;
}
