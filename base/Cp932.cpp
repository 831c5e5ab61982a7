// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/Cp932.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace zumbrelo {
namespace {

using Converter = std::unique_ptr<void, int (*)(iconv_t)>;

Converter Open(const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open reports failure as (iconv_t)-1.
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Only a system without its CP932 tables gets here; passing bytes through would garble
    // every text and the settings file.
    throw std::runtime_error(std::string("no text conversion from ") + from + " to " + to +
                             " on this system (iconv_open: " + std::strerror(errno) + ")");
  }
  return Converter(cd, iconv_close);
}

// The converter for one direction, opened at its first use in a thread and kept: opening one
// costs more than converting a caption. It comes back in its initial shift state.
iconv_t Kept(const char* to, const char* from) {
  struct Entry {
    const char* to;
    const char* from;
    Converter converter;
  };
  thread_local std::vector<Entry> kept;
  for (const Entry& entry : kept) {
    if (std::strcmp(entry.to, to) == 0 && std::strcmp(entry.from, from) == 0) {
      iconv(entry.converter.get(), nullptr, nullptr, nullptr, nullptr);
      return entry.converter.get();
    }
  }
  kept.push_back({to, from, Open(to, from)});
  return kept.back().converter.get();
}

// Converts all of `in`, stopping at the first sequence that is malformed or has no counterpart;
// false then, with its offset in badAt and iconv's error in error.
bool ConvertExactly(iconv_t converter, std::string_view in, std::string& out, std::size_t& badAt,
                    int& error) {
  char buffer[256];
  char* src = const_cast<char*>(in.data());
  std::size_t srcLeft = in.size();
  while (srcLeft > 0) {
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    const std::size_t rc = iconv(converter, &src, &srcLeft, &dst, &dstLeft);
    error = errno;
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    if (rc == static_cast<std::size_t>(-1) && error != E2BIG) {
      badAt = static_cast<std::size_t>(src - in.data());
      return false;
    }
  }
  // The shift state's end, for the few encodings that have one.
  char* dst = buffer;
  std::size_t dstLeft = sizeof buffer;
  iconv(converter, nullptr, nullptr, &dst, &dstLeft);
  out.append(buffer, static_cast<std::size_t>(dst - buffer));
  return true;
}

// Converts with iconv, putting `replacement` for every sequence that has no counterpart.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
  iconv_t cd = Kept(to, from);
  std::string out;
  out.reserve(in.size() * 2);
  std::size_t badAt = 0;
  int error = 0;
  while (!ConvertExactly(cd, in, out, badAt, error)) {
    // EILSEQ or EINVAL: an unconvertible or cut sequence; skip it and go on.
    out.append(replacement);
    std::size_t step = 1;
    if (error == EILSEQ && from[0] == 'U') {
      // Skip one whole UTF-8 character.
      const auto lead = static_cast<unsigned char>(in[badAt]);
      step = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    }
    in.remove_prefix(std::min(badAt + step, in.size()));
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
  return Convert("CP932", "UTF-8", utf8, "?");
}

std::string Cp932ToUtf8(std::string_view cp932) {
  if (IsAscii(cp932)) return std::string(cp932);
  return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD");
}

bool IsUtf8(std::string_view bytes) {
  if (IsAscii(bytes)) return true;
  // The decoder to UTF-32 refuses every ill-formed sequence.
  std::string ignored;
  std::size_t badAt = 0;
  int error = 0;
  return ConvertExactly(Kept("UTF-32LE", "UTF-8"), bytes, ignored, badAt, error);
}

std::optional<std::string> Utf8ToCp932Exactly(std::string_view utf8, std::size_t* unconvertibleAt) {
  if (IsAscii(utf8)) return std::string(utf8);
  std::string out;
  std::size_t badAt = 0;
  int error = 0;
  if (ConvertExactly(Kept("CP932", "UTF-8"), utf8, out, badAt, error)) return out;
  if (unconvertibleAt != nullptr) *unconvertibleAt = badAt;
  return std::nullopt;
}

}  // namespace zumbrelo
