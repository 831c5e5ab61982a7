// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace zumbrelo {
namespace {

// Converts with iconv, putting `replacement` for every sequence that has no counterpart.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement, std::size_t badInputStep) {
  iconv_t cd = iconv_open(to, from);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure as (iconv_t)-1.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Only a system without its CP932 tables gets here; passing bytes through would garble
    // every text and the settings file.
    throw std::runtime_error(std::string("no text conversion from ") + from + " to " + to +
                             " on this system (iconv_open: " + std::strerror(errno) + ")");
  }
  const std::unique_ptr<void, int (*)(iconv_t)> closer(cd, iconv_close);
  std::string out;
  out.reserve(in.size() * 2);
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // EILSEQ or EINVAL: an unconvertible or cut sequence; skip it and go on.
    out.append(replacement);
    std::size_t step = badInputStep;
    if (errno == EILSEQ && from[0] == 'U') {
      // Skip one whole UTF-8 character.
      unsigned char lead = static_cast<unsigned char>(*src);
      step = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    if (step > srcLeft) step = srcLeft;
    src += step;
    srcLeft -= step;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// Bytes below 0x80 mean the same characters in CP932 and UTF-8 (backslash and tilde included),
// so most texts (the counter's digits) need no converter at all.
bool IsAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

std::string Utf8ToCp932(std::string_view utf8) {
  if (IsAscii(utf8)) return std::string(utf8);
  return Convert("CP932", "UTF-8", utf8, "?", 1);
}

std::string Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD", 1);
}

}  // namespace zumbrelo
