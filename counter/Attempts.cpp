// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Attempts.h"

#include <algorithm>

#include "base/Texts.h"
#include "counter/Health.h"
#include "counter/NumberText.h"
#include "counter/Tick.h"

namespace zumbrelo {
namespace {

// Builds display rows for the recorded attempts and the running one, sums them up, and starts a
// new attempt. Row does the work for both kinds by running the counter's own tick as if it had
// stopped at the attempt's end. StartAfresh moves the running attempt into History, where
// AttemptRows then finds it.
bool StartSet(const TSettings& settings) {
  return settings.StartTime != StartUnset && settings.StartTime != 0.0;
}

AttemptRow Row(const TSettings& settings, TDateTime start, TDateTime end, char separator) {
  AttemptRow row;
  row.Start = start;
  row.End = end;
  // An end before the start, as after a clock set back, counts as zero length.
  row.Ms =
      std::max<std::int64_t>(0, RoundToMs(ClampDateTime(end)) - RoundToMs(ClampDateTime(start)));
  row.Length = CalcPastTime(start, end);
  // The window's own figures for a counter that stopped at the attempt's end.
  TSettings figures = settings;
  // Only the copy gets the attempt's start; prices and other settings stay those of now.
  figures.StartTime = start;
  TickState tick;
  if (const std::optional<CounterTexts> texts = CounterTick(figures, end, tick, separator)) {
    // Strips the leading padding. For a text of spaces only, the search gives npos, and the min
    // turns it into the size, so substr yields an empty string instead of throwing.
    row.FreeCigs = texts->FreeCigs.substr(
        std::min(texts->FreeCigs.find_first_not_of(' '), texts->FreeCigs.size()));
    row.FreeYens = texts->FreeYens;
  }
  return row;
}

}  // namespace

bool CanStartAfresh(const TSettings& settings, TDateTime now) {
  return StartSet(settings) &&
         RoundToMs(ClampDateTime(settings.StartTime)) <= RoundToMs(ClampDateTime(now));
}

bool StartAfresh(TSettings& settings, TDateTime now) {
  if (!CanStartAfresh(settings, now)) return false;
  // Recorded before StartTime is overwritten, since the old start is needed here.
  settings.History.push_back(TAttempt{settings.StartTime, now});
  settings.StartTime = now;
  settings.LastMilestone = kMilestoneUnknown;
  return true;
}

std::vector<AttemptRow> AttemptRows(const TSettings& settings, TDateTime now,
                                    char decimalSeparator) {
  std::vector<AttemptRow> rows;
  rows.reserve(settings.History.size() + 1);
  for (std::size_t i = 0; i < settings.History.size(); ++i) {
    const TAttempt& a = settings.History[i];
    rows.push_back(Row(settings, a.Start, a.End, decimalSeparator));
    // Set before sorting, so a row still leads back to its History entry afterwards.
    rows.back().Index = i;
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AttemptRow& a, const AttemptRow& b) { return a.Start > b.Start; });
  // Inserted after the sort, so it stays on top even if a recorded start is later.
  if (std::optional<AttemptRow> current = CurrentAttempt(settings, now, decimalSeparator))
    rows.insert(rows.begin(), *current);
  return rows;
}

std::optional<AttemptRow> CurrentAttempt(const TSettings& settings, TDateTime now,
                                         char decimalSeparator) {
  if (!StartSet(settings)) return std::nullopt;
  AttemptRow current = Row(settings, settings.StartTime, now, decimalSeparator);
  current.Current = true;
  return current;
}

AttemptTotals Totals(const std::vector<AttemptRow>& rows) {
  AttemptTotals totals;
  totals.Count = rows.size();
  for (const AttemptRow& row : rows) {
    totals.TotalMs += row.Ms;
    // The zero test lets a zero-length row fill in Longest too; among equal positive lengths the
    // first row wins.
    if (row.Ms > totals.LongestMs || totals.LongestMs == 0) {
      totals.LongestMs = row.Ms;
      totals.Longest = row.Length;
    }
  }
  return totals;
}

std::string SpanText(std::int64_t ms) {
  // 93,784,000 ms are 1563 whole minutes: 1 day, 2 hours, 3 minutes, with the last 4 seconds
  // dropped.
  const std::int64_t minutes = ms / 60'000;
  return IntToStr(minutes / 1440) + Sjis(Txt::Day) + " " + IntToStr(minutes / 60 % 24) +
         Sjis(Txt::Hours) + " " + IntToStr(minutes % 60) + Sjis(Txt::Minutes);
}

}  // namespace zumbrelo
