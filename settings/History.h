// SPDX-License-Identifier: GPL-3.0-or-later
// The [History] section of the settings file: one line per earlier attempt, "key=start;end" with
// both date-times in the file's number form.
#pragma once

#include <string>
#include <vector>

#include "settings/IniDocument.h"
#include "settings/Settings.h"

namespace zumbrelo {

inline constexpr const char* kHistorySection = "History";

struct HistoryRead {
  std::vector<TAttempt> Attempts;    // the well-formed entries, in file order
  std::vector<std::string> Damaged;  // the lines of the entries that were skipped, as in the file
};

// Reads the first [History] section by the file's rules: a key's first line is its entry (later
// lines of the same key are never read); a line without "=" is no entry. An entry is damaged
// when its value is not two numbers of the Start syntax split by ";", when its start is no start
// (0 or 2001-01-01 00:00) or when it ends before it starts.
HistoryRead ReadHistory(const IniDocument& doc, char decimalSeparator);

// The value text of an entry.
std::string HistoryValue(const TAttempt& attempt, char decimalSeparator);

// Brings this run's changes into the document's section: the attempts of `before` (the memory at
// the last load or save) that `now` lacks lose their lines, those of `now` that `before` lacks
// are appended under fresh keys unless the section holds them already. A removed attempt's key
// loses its later lines too, which would otherwise be read in its place. Every other line, the
// damaged ones and another writer's, stays where it is; without changes the document is left
// as it was, so a file without the section gets none.
void MergeHistory(IniDocument& doc, const std::vector<TAttempt>& before,
                  const std::vector<TAttempt>& now, char decimalSeparator);

}  // namespace zumbrelo
