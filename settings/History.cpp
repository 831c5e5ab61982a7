// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/History.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>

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

struct Entry {
  std::string Key;
  std::optional<TAttempt> Attempt;
  const std::string* Line;
};

// The entries of the section: each key's first line.
std::vector<Entry> Entries(const IniDocument::Section& section, char separator) {
  std::vector<Entry> entries;
  for (const std::string& line : section.Lines) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq);
    const bool repeated = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
      return IniDocument::SameName(e.Key, key);
    });
    if (repeated) continue;
    entries.push_back({key, ParseEntry(std::string_view(line).substr(eq + 1), separator), &line});
  }
  return entries;
}

// Two attempts are one when the file would hold the same text for them.
bool Same(const TAttempt& a, const TAttempt& b, char separator) {
  return HistoryValue(a, separator) == HistoryValue(b, separator);
}

bool Holds(const std::vector<TAttempt>& list, const TAttempt& attempt, char separator) {
  return std::any_of(list.begin(), list.end(),
                     [&](const TAttempt& a) { return Same(a, attempt, separator); });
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
  std::vector<TAttempt> removed, added;
  for (const TAttempt& a : before)
    if (!Holds(now, a, decimalSeparator)) removed.push_back(a);
  for (const TAttempt& a : now)
    if (!Holds(before, a, decimalSeparator)) added.push_back(a);
  if (removed.empty() && added.empty()) return;

  const IniDocument::Section* section = FindSection(doc);
  std::vector<Entry> entries;
  if (section) entries = Entries(*section, decimalSeparator);
  std::vector<std::string> gone;
  std::int64_t highest = 0;
  for (const Entry& e : entries) {
    if (e.Attempt && Holds(removed, *e.Attempt, decimalSeparator)) gone.push_back(e.Key);
    if (!e.Key.empty() && e.Key.size() <= 9 &&
        e.Key.find_first_not_of("0123456789") == std::string::npos)
      highest = std::max<std::int64_t>(highest, std::stoll(e.Key));
  }
  std::vector<TAttempt> present;
  for (const Entry& e : entries)
    if (e.Attempt) present.push_back(*e.Attempt);
  for (const std::string& key : gone) doc.Remove(kHistorySection, key);
  for (const TAttempt& a : added) {
    // Another writer may have recorded the same attempt already.
    if (Holds(present, a, decimalSeparator)) continue;
    doc.Set(kHistorySection, FormatInteger(++highest), HistoryValue(a, decimalSeparator));
    present.push_back(a);
  }
}

}  // namespace zumbrelo
