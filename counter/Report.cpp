// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Report.h"

#include "base/Texts.h"
#include "counter/NumberText.h"

namespace zumbrelo {

namespace {

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes in CP932.
bool IsLeadByte(unsigned char c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Characters of a CP932 text; a lead byte at the very end counts alone.
std::size_t CharacterCount(const std::string& s) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size(); ++count)
    i += IsLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
  return count;
}

}  // namespace

void PadLeft(std::string& s, std::size_t width) {
  const std::size_t length = CharacterCount(s);
  // The comparison also guards the unsigned subtraction, which would wrap to a huge count for a
  // text longer than width.
  if (length < width) s.insert(0, width - length, ' ');
}

std::string ClipboardReport(const TickState& state, const std::string& lifeD,
                            const std::string& lifeH, const std::string& lifeN, bool copyToBBS) {
  // Works on its own copy, so the caller's life texts stay unpadded.
  const auto padded = [](std::string s, std::size_t width) {
    PadLeft(s, width);
    return s;
  };
  const TPastTime& past = state.Past;
  const std::string crlf = "\r\n";
  std::string report;
  report += Sjis(Txt::ReportTime) + padded(IntToStr(past.Year), 2) + Sjis(Txt::Year) +
            padded(IntToStr(past.Month), 2) + Sjis(Txt::Month) + padded(IntToStr(past.Day), 2) +
            Sjis(Txt::Day) + padded(IntToStr(past.Hour), 2) + Sjis(Txt::Hours) +
            padded(IntToStr(past.Min), 2) + Sjis(Txt::Minutes) + crlf;
  // Only the integer part is reported: 12.75 becomes "12" behind seven spaces.
  report += Sjis(Txt::ReportCigs) + padded(IntegerPartText(state.FreeCigs), 9) +
            Sjis(Txt::CigUnit) + crlf;
  report +=
      Sjis(Txt::ReportYens) + padded(IntegerPartText(state.FreeYens), 11) + Sjis(Txt::Yen) + crlf;
  report += Sjis(Txt::ReportLife) + padded(lifeD, 3) + Sjis(Txt::Day) + padded(lifeH, 2) +
            Sjis(Txt::Hours) + padded(lifeN, 2) + Sjis(Txt::Minutes) + crlf;

  if (!copyToBBS) return report;
  // Left to right without overlap: three spaces give a full-width space and one space.
  std::string bbs;
  // A full-width space takes two bytes in CP932, as many as the two spaces it replaces, so the
  // length stays the same.
  bbs.reserve(report.size());
  for (std::size_t i = 0; i < report.size();) {
    // Scanning bytes cannot split a character, since no CP932 trail byte is 0x20. At the last byte
    // compare sees one character, finds no match, and the byte is copied.
    if (report.compare(i, 2, "  ") == 0) {
      bbs += Sjis(Txt::FullWidthSpace);
      i += 2;
    } else {
      bbs += report[i++];
    }
  }
  return bbs;
}

}  // namespace zumbrelo
