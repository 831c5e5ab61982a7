// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniDocument.h"

namespace zumbrelo {
namespace {

// Splits INI bytes into sections of raw lines, finds and edits single lines in them, and joins
// them into bytes again. Get, Set and Remove all settle on the first section whose name matches
// and the first line in it whose key matches, so they agree on which line is a key's entry. Lines
// they don't touch keep their text and order.
char AsciiLower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The bytes between the two ranges, 0xA0 to 0xDF, are no lead bytes in CP932. The cast matters
// where char is signed and such bytes would be negative.
bool IsLeadByte(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u >= 0x81 && u <= 0x9F) || (u >= 0xE0 && u <= 0xFC);
}

}  // namespace

// ASCII letters fold; the trail byte of a CP932 double-byte character is compared as it is,
// since it may fall in the ASCII letter range.
bool IniDocument::SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    // The bytes 83 41 and 83 61 are two different characters, although 41 and 61 alone are "A" and
    // "a". A lead byte at the very end has no trail byte to check.
    if (IsLeadByte(a[i]) && i + 1 < a.size()) {
      ++i;
      if (a[i] != b[i]) return false;
    }
  }
  return true;
}

namespace {

// Spaces count as part of the key: "Key =1" is no line of "Key".
bool IsKeyLine(std::string_view line, std::string_view key) {
  std::size_t eq = line.find('=');
  return eq != std::string_view::npos && IniDocument::SameName(line.substr(0, eq), key);
}

}  // namespace

IniDocument IniDocument::Parse(std::string_view bytes) {
  bytes = bytes.substr(0, bytes.find('\0'));
  IniDocument doc;
  Section* current = nullptr;
  std::size_t pos = 0;
  const std::size_t n = bytes.size();
  while (pos < n) {
    std::size_t end = bytes.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = n;
    std::string_view line = bytes.substr(pos, end - pos);
    pos = end;
    if (pos < n) pos += (bytes[pos] == '\r' && pos + 1 < n && bytes[pos + 1] == '\n') ? 2 : 1;

    if (line.empty() || line.front() == ';') continue;
    // A header with anything after its "]", even a space, is kept as an ordinary line of the
    // current section.
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      doc.sections_.push_back(Section{std::string(line.substr(1, line.size() - 2)), {}});
      // Taken anew after each push_back, which may move the sections and leave an older pointer
      // dangling.
      current = &doc.sections_.back();
      continue;
    }
    if (current) current->Lines.emplace_back(line);
  }
  return doc;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  for (const Section& s : sections_) {
    if (!SameName(s.Name, section)) continue;
    for (const std::string& line : s.Lines) {
      if (IsKeyLine(line, key)) return line.substr(line.find('=') + 1);
    }
    // A later section of the same name is not searched, even when only that one holds the key.
    return std::nullopt;
  }
  return std::nullopt;
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  // A line break would split the line and turn the rest into further lines, even headers.
  if (value.find_first_of("\r\n") != std::string_view::npos) return false;
  Section* target = nullptr;
  for (Section& s : sections_) {
    if (SameName(s.Name, section)) {
      target = &s;
      break;
    }
  }
  if (!target) {
    sections_.push_back(Section{std::string(section), {}});
    target = &sections_.back();
  }
  std::string line;
  line.reserve(key.size() + 1 + value.size());
  line.append(key).append("=").append(value);
  for (std::string& existing : target->Lines) {
    if (IsKeyLine(existing, key)) {
      existing = std::move(line);
      return true;
    }
  }
  target->Lines.push_back(std::move(line));
  return true;
}

bool IniDocument::Remove(std::string_view section, std::string_view key) {
  for (Section& s : sections_) {
    if (!SameName(s.Name, section)) continue;
    for (auto line = s.Lines.begin(); line != s.Lines.end(); ++line) {
      if (IsKeyLine(*line, key)) {
        // The erase invalidates the iterator, so the loop ends here. A later line of the same key
        // stays and becomes the one Get reads.
        s.Lines.erase(line);
        return true;
      }
    }
    return false;
  }
  return false;
}

std::string IniDocument::Write() const {
  std::string out;
  for (const Section& s : sections_) {
    out.append("[").append(s.Name).append("]\r\n");
    for (const std::string& line : s.Lines) out.append(line).append("\r\n");
    out.append("\r\n");
  }
  return out;
}

}  // namespace zumbrelo
