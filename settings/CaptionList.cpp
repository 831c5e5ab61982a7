// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CaptionList.h"

#include "base/Texts.h"

namespace zumbrelo {
namespace {

// Codes 1 to 32 separate unquoted entries; a NUL never reaches here (it ends the value).
bool IsBlank(char c) {
  // Bytes of 0x80 and up, as in CP932 text, count as 128 to 255 and so are never blank.
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 1 && u <= 32;
}

}  // namespace

// Every text is quoted, even an empty one, so commas and blanks inside it survive DecodeCaptions;
// a"b is written as "a""b".
std::string EncodeCaptions(const CaptionTexts& texts) {
  std::string out;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    out += '"';
    for (char c : texts[i]) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

// Returns however many entries it finds, so the caller must check the count. Scanning by bytes
// works because no CP932 trail byte equals a quote, comma or blank.
std::vector<std::string> DecodeCaptions(std::string_view value) {
  // The value ends at a NUL as it would at its end.
  value = value.substr(0, value.find('\0'));
  std::vector<std::string> entries;
  std::size_t i = 0;
  const std::size_t n = value.size();
  auto skipBlanks = [&] {
    while (i < n && IsBlank(value[i])) ++i;
  };

  skipBlanks();
  // Each pass moves forward: an unquoted entry is empty only at a comma, which is consumed below.
  while (i < n) {
    std::string entry;
    if (value[i] == '"') {
      ++i;
      // Without a closing mark the entry runs to the end of the value and still counts.
      while (i < n) {
        if (value[i] == '"') {
          if (i + 1 < n && value[i + 1] == '"') {
            entry += '"';
            i += 2;
            continue;
          }
          ++i;  // the closing mark
          break;
        }
        entry += value[i++];
      }
    } else {
      while (i < n && value[i] != ',' && !IsBlank(value[i])) entry += value[i++];
    }
    entries.push_back(std::move(entry));
    skipBlanks();
    // The comma is optional, since a blank also separates: a b gives two entries, a,,b three with
    // an empty middle one, and a, just one.
    if (i < n && value[i] == ',') {
      ++i;
      skipBlanks();
    }
  }
  return entries;
}

const std::string& DefaultLabelCaptions() {
  // Built once, on the first call, so the returned reference stays valid afterwards.
  static const std::string value =
      EncodeCaptions({Sjis(Txt::CaptionTitle), Sjis(Txt::CaptionTime), Sjis(Txt::CaptionCigs),
                      Sjis(Txt::CaptionYens), Sjis(Txt::CaptionLife)});
  return value;
}

std::string CaptionCountMessage(std::size_t count) {
  return Sjis(Txt::CaptionCountBefore) + std::to_string(count) + Sjis(Txt::CaptionCountAfter);
}

}  // namespace zumbrelo
