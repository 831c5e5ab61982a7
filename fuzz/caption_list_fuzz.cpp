// SPDX-License-Identifier: GPL-3.0-or-later
// The caption list: any bytes decode like a model written from the list rules, and five texts
// taken from the input encode into a value that decodes into exactly those five texts.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/Check.h"
#include "settings/CaptionList.h"

using namespace zumbrelo;

namespace {

bool Blank(char c) {
  return c >= 1 && c <= 32;
}

std::vector<std::string> ModelDecode(std::string_view v) {
  v = v.substr(0, v.find('\0'));  // a NUL ends the value
  std::vector<std::string> out;
  std::size_t p = 0;
  auto skip = [&] {
    while (p < v.size() && Blank(v[p])) ++p;
  };
  skip();
  while (p < v.size()) {
    std::string entry;
    if (v[p] == '"') {
      ++p;
      for (;;) {
        std::size_t q = v.find('"', p);
        if (q == std::string_view::npos) {
          entry.append(v.substr(p));
          p = v.size();
          break;
        }
        entry.append(v.substr(p, q - p));
        if (q + 1 < v.size() && v[q + 1] == '"') {
          entry += '"';
          p = q + 2;
        } else {
          p = q + 1;
          break;
        }
      }
    } else {
      std::size_t q = p;
      while (q < v.size() && v[q] != ',' && !Blank(v[q])) ++q;
      entry.assign(v.substr(p, q - p));
      p = q;
    }
    out.push_back(entry);
    skip();
    if (p < v.size() && v[p] == ',') {
      ++p;
      skip();
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CHECK(DecodeCaptions(bytes) == ModelDecode(bytes));

  // Five texts: the input split at its first four 0xFF bytes. An edit never yields a NUL, so
  // NULs are left out of the round trip.
  CaptionTexts texts;
  std::size_t n = 0;
  for (char c : bytes) {
    if (static_cast<unsigned char>(c) == 0xFF && n < 4)
      ++n;
    else if (c != '\0')
      texts[n] += c;
  }
  std::string encoded = EncodeCaptions(texts);
  std::vector<std::string> decoded = DecodeCaptions(encoded);
  CHECK(decoded.size() == 5);
  for (std::size_t i = 0; i < 5; ++i) CHECK(decoded[i] == texts[i]);
  return 0;
}
