// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Health.h"

#include <cstdint>

#include "base/Texts.h"
#include "counter/NumberText.h"

namespace zumbrelo {
namespace {

// Works out when each health step falls due after a start, which are reached, and how to word
// them. HealthReachedAt gives the moment of one step; HealthStates applies it to the whole table,
// and the next-step and crossing queries return indexes into that table. The text functions take
// those indexes or states. Moments are compared in whole milliseconds, so noise in the last bits
// of a double does not matter.
constexpr std::int64_t kMsPerMinute = 60'000;
constexpr std::int64_t kMsPerDay = 86'400'000;

// One year and three months give 15; leftover days are ignored.
int WholeMonths(TDateTime start, TDateTime now) {
  const TPastTime past = CalcPastTime(start, now);
  return past.Year * 12 + past.Month;
}

TDateTime FromMs(std::int64_t ms) {
  return static_cast<double>(ms) / static_cast<double>(kMsPerDay);
}

}  // namespace

// The order matters: steps run from earliest to latest, so the first unreached one is the next,
// and a step's index also selects its description in HealthWhatText.
const std::vector<HealthStep>& HealthSteps() {
  static const std::vector<HealthStep> steps = {
      {20, 0, HealthUnit::Minutes}, {8, 0, HealthUnit::Hours},  {12, 0, HealthUnit::Hours},
      {48, 0, HealthUnit::Hours},   {72, 0, HealthUnit::Hours}, {2, 12, HealthUnit::Weeks},
      {1, 9, HealthUnit::Months},   {1, 0, HealthUnit::Years},  {5, 15, HealthUnit::Years},
      {10, 0, HealthUnit::Years},   {15, 0, HealthUnit::Years},
  };
  return steps;
}

// Minutes, hours and weeks are fixed lengths added to the start. Months and years depend on the
// calendar, so they are searched for with CalcPastTime, which keeps the result in line with the
// breakdown. Only From decides the moment; To is just shown.
TDateTime HealthReachedAt(const HealthStep& step, TDateTime start) {
  start = ClampDateTime(start);
  const std::int64_t startMs = RoundToMs(start);
  std::int64_t minutes = 0;
  switch (step.Unit) {
    case HealthUnit::Minutes: minutes = step.From; break;
    case HealthUnit::Hours: minutes = step.From * 60LL; break;
    case HealthUnit::Weeks: minutes = step.From * 7LL * 24 * 60; break;
    case HealthUnit::Months:
    case HealthUnit::Years: {
      // The breakdown shows a further month first at the start's time of day, on the first day
      // whose breakdown counts it; the count only grows with the days, so halve the days.
      const int months = step.Unit == HealthUnit::Months ? step.From : step.From * 12;
      // No month exceeds 31 days, so the answer lies within these bounds. For one month from
      // January 15, high is 33 and the probes 16, 25, 29, 31 and 30 settle on 31, February 15.
      std::int64_t low = 0, high = months * 31LL + 2;
      auto reached = [&](std::int64_t days) {
        // Half a second in, so the time of day compares as the same moment the clock would give.
        return WholeMonths(start, FromMs(startMs + days * kMsPerDay + 500)) >= months;
      };
      while (low < high) {
        const std::int64_t mid = (low + high) / 2;
        if (reached(mid))
          high = mid;
        else
          low = mid + 1;
      }
      // The half second served only the comparison and is left out of the result.
      return ClampDateTime(FromMs(startMs + low * kMsPerDay));
    }
  }
  return ClampDateTime(FromMs(startMs + minutes * kMsPerMinute));
}

std::vector<HealthState> HealthStates(TDateTime start, TDateTime now) {
  now = ClampDateTime(now);
  const std::int64_t nowMs = RoundToMs(now);
  std::vector<HealthState> states;
  for (const HealthStep& step : HealthSteps()) {
    HealthState s;
    s.At = HealthReachedAt(step, start);
    // A start later than now leaves every step unreached.
    s.Reached = RoundToMs(s.At) <= nowMs && RoundToMs(ClampDateTime(start)) <= nowMs;
    // A reached step keeps its default ToGo, so read it only when Reached is false.
    if (!s.Reached) s.ToGo = CalcPastTime(now, s.At);
    states.push_back(s);
  }
  return states;
}

std::optional<std::size_t> NextHealthStep(TDateTime start, TDateTime now) {
  const std::vector<HealthState> states = HealthStates(start, now);
  for (std::size_t i = 0; i < states.size(); ++i)
    if (!states[i].Reached) return i;
  return std::nullopt;
}

std::optional<std::size_t> HealthStepCrossed(TDateTime start, TDateTime previous, TDateTime now) {
  const std::int64_t from = RoundToMs(ClampDateTime(previous));
  const std::int64_t to = RoundToMs(ClampDateTime(now));
  const std::int64_t startMs = RoundToMs(ClampDateTime(start));
  std::optional<std::size_t> crossed;
  for (std::size_t i = 0; i < HealthSteps().size(); ++i) {
    const std::int64_t at = RoundToMs(HealthReachedAt(HealthSteps()[i], start));
    // The span excludes `previous` and includes `now`, so a moment falling exactly on a refresh is
    // counted once across two adjoining spans. Later matches overwrite earlier ones: if 20 minutes
    // and 8 hours both fall inside, 8 hours is returned.
    if (from < at && at <= to && startMs <= to) crossed = i;
  }
  return crossed;
}

std::string HealthAfterText(const HealthStep& step) {
  Txt unit = Txt::Minutes;
  switch (step.Unit) {
    case HealthUnit::Minutes: unit = Txt::Minutes; break;
    case HealthUnit::Hours: unit = Txt::Hours; break;
    case HealthUnit::Weeks: unit = Txt::Weeks; break;
    case HealthUnit::Months: unit = Txt::Months; break;
    case HealthUnit::Years: unit = Txt::Year; break;
  }
  std::string text = IntToStr(step.From);
  // A To of 0 means a single figure; 2 and 12 weeks are written as a range with one unit at the
  // end.
  if (step.To != 0) text += Sjis(Txt::HealthRange) + IntToStr(step.To);
  return text + Sjis(unit);
}

std::string HealthWhatText(std::size_t step) {
  // The texts must follow HealthStep0 in the order of HealthSteps(). The index is not checked, so
  // it must be below the table's size.
  return Sjis(static_cast<Txt>(static_cast<std::size_t>(Txt::HealthStep0) + step));
}

std::string BreakdownText(const TPastTime& span) {
  const std::pair<int, Txt> parts[] = {{span.Year, Txt::Year},
                                       {span.Month, Txt::Months},
                                       {span.Day, Txt::Day},
                                       {span.Hour, Txt::Hours},
                                       {span.Min, Txt::Minutes}};
  std::string text;
  for (const auto& [count, unit] : parts) {
    // Leading zero units are skipped, but zeros after the first written unit stay: 1 month, 0
    // days, 3 hours and 0 minutes shows all four. Minutes are written even when everything is
    // zero, so the text is not empty; 59 seconds read as 0 minutes.
    if (count == 0 && text.empty() && unit != Txt::Minutes) continue;
    if (!text.empty()) text += " ";
    text += IntToStr(count) + Sjis(unit);
  }
  return text;
}

std::string DateTimeText(TDateTime value) {
  const TPastTime t = SplitDateTime(ClampDateTime(value));
  return FormatMinDigits(t.Year, 4) + "/" + FormatMinDigits(t.Month, 2) + "/" +
         FormatMinDigits(t.Day, 2) + " " + FormatMinDigits(t.Hour, 2) + ":" +
         FormatMinDigits(t.Min, 2);
}

std::string HealthStateText(const HealthState& state) {
  // A reached step shows its date and time, an open one the time remaining.
  if (state.Reached) return DateTimeText(state.At) + Sjis(Txt::HealthReachedAfter);
  return Sjis(Txt::HealthToGo) + BreakdownText(state.ToGo);
}

std::string HealthNextLine(TDateTime start, TDateTime now) {
  const std::optional<std::size_t> next = NextHealthStep(start, now);
  // With every step reached there is no line, and the caller gets an empty string.
  if (!next) return std::string();
  // The same start and now give the same states, so the index fits and this step is still
  // unreached; the line therefore ends with the time to go.
  const HealthState state = HealthStates(start, now)[*next];
  return Sjis(Txt::HealthNext) + HealthAfterText(HealthSteps()[*next]) + ": " +
         HealthStateText(state);
}

}  // namespace zumbrelo
