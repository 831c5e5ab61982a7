// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/History.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "settings/ValueSyntax.h"

namespace zumbrelo {
namespace {

std::optional<TAttempt> ParseEntry(std::string_view value, char separator) {
  const std::size_t split = value.find(';');
  if (split == std::string_view::npos) return std::nullopt;
  const StartValue start = ParseStart(value.substr(0, split), separator);
  const StartValue end = ParseStart(value.substr(split + 1), separator);
  if (start.kind != StartValue::Ok || end.kind != StartValue::Ok) return std::nullopt;
  if (start.value == StartUnset || start.value == 0.0 || !(end.value >= start.value))
    return std::nullopt;
  return TAttempt{start.value, end.value};
}

const IniDocument::Section* FindSection(const IniDocument& doc) {
  for (const IniDocument::Section& s : doc.Sections())
    if (IniDocument::SameName(s.Name, kHistorySection)) return &s;
  return nullptr;
}

// A name as IniDocument::SameName compares it: ASCII letters folded, the trail byte of a CP932
// double-byte character kept as it is.
std::string Folded(std::string_view name) {
  std::string out(name);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(out[i]);
    if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      ++i;
      continue;
    }
    if (c >= 'A' && c <= 'Z') out[i] = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

struct Entry {
  std::string Key;
  std::optional<TAttempt> Attempt;
  const std::string* Line;
};

// The entries of the section: each key's first line.
std::vector<Entry> Entries(const IniDocument::Section& section, char separator) {
  std::vector<Entry> entries;
  std::unordered_set<std::string> keys;
  for (const std::string& line : section.Lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    if (!keys.insert(Folded(key)).second) continue;
    entries.push_back({key, ParseEntry(std::string_view(line).substr(eq + 1), separator), &line});
  }
  return entries;
}

// Two attempts are one when the file would hold the same text for them; the same attempt may
// stand more than once.
using Counts = std::unordered_map<std::string, int>;
Counts CountsOf(const std::vector<TAttempt>& list, char separator) {
  Counts counts;
  for (const TAttempt& a : list) ++counts[HistoryValue(a, separator)];
  return counts;
}

}  // namespace

HistoryRead ReadHistory(const IniDocument& doc, char decimalSeparator) {
  HistoryRead read;
  const IniDocument::Section* section = FindSection(doc);
  if (!section) return read;
  for (const Entry& e : Entries(*section, decimalSeparator)) {
    if (e.Attempt)
      read.Attempts.push_back(*e.Attempt);
    else
      read.Damaged.push_back(*e.Line);
  }
  return read;
}

std::string HistoryValue(const TAttempt& attempt, char decimalSeparator) {
  return FormatStart(attempt.Start, decimalSeparator) + ";" +
         FormatStart(attempt.End, decimalSeparator);
}

void MergeHistory(IniDocument& doc, const std::vector<TAttempt>& before,
                  const std::vector<TAttempt>& now, char decimalSeparator) {
  const Counts beforeCounts = CountsOf(before, decimalSeparator);
  const Counts nowCounts = CountsOf(now, decimalSeparator);
  auto count = [](const Counts& c, const std::string& t) {
    const auto it = c.find(t);
    return it == c.end() ? 0 : it->second;
  };
  Counts toRemove;
  for (const auto& [text, n] : beforeCounts)
    if (n > count(nowCounts, text)) toRemove[text] = n - count(nowCounts, text);
  std::vector<std::string> added;
  Counts seen;
  for (const TAttempt& a : now) {
    std::string text = HistoryValue(a, decimalSeparator);
    if (++seen[text] > count(beforeCounts, text)) added.push_back(std::move(text));
  }
  if (toRemove.empty() && added.empty()) return;

  const IniDocument::Section* section = FindSection(doc);
  std::vector<Entry> entries;
  if (section) entries = Entries(*section, decimalSeparator);
  std::vector<std::string> gone;
  Counts inFile;
  std::int64_t highest = 0;
  for (const Entry& e : entries) {
    if (!e.Key.empty() && e.Key.size() <= 9 &&
        e.Key.find_first_not_of("0123456789") == std::string::npos)
      highest = std::max<std::int64_t>(highest, std::stoll(e.Key));
    if (!e.Attempt) continue;
    const std::string text = HistoryValue(*e.Attempt, decimalSeparator);
    // The first ones of the text go: memory holds the file's entries in file order.
    if (auto it = toRemove.find(text); it != toRemove.end() && it->second > 0) {
      --it->second;
      gone.push_back(e.Key);
    } else {
      ++inFile[text];
    }
  }
  // Every line of the key: a later line of it, never read so far, would come up in its place.
  for (const std::string& key : gone)
    while (doc.Remove(kHistorySection, key)) {}
  for (const std::string& text : added) {
    // Another writer may have recorded the same attempt already.
    if (count(inFile, text) >= count(nowCounts, text)) continue;
    ++inFile[text];
    doc.Set(kHistorySection, FormatInteger(++highest), text);
  }
}

}  // namespace zumbrelo
