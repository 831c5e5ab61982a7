// SPDX-License-Identifier: GPL-3.0-or-later
#include "counter/Announcement.h"

#include <algorithm>

#include "base/Texts.h"
#include "counter/Health.h"
#include "counter/Milestone.h"

namespace zumbrelo {
namespace {

// Decides at each refresh whether something is worth announcing and turns that into notification
// text. AnnounceStep compares the milestones reached with what was already told, updates the
// caller's state and `lastAnnounced`, and returns an Announcement for the two text functions. The
// same state must be passed at every refresh, since it separates the first refresh from later
// ones.
std::int64_t Ms(TDateTime value) {
  return RoundToMs(ClampDateTime(value));
}

TDateTime Before(TDateTime now, std::int64_t ms) {
  return static_cast<double>(Ms(now) - ms) / 86'400'000.0;
}

// The highest health step reached at `now`, -1 for none.
int HealthReached(TDateTime start, TDateTime now) {
  // The step before the first unreached one: next 0 gives -1, and no next gives the last index.
  const std::optional<std::size_t> next = NextHealthStep(start, now);
  return next ? static_cast<int>(*next) - 1 : static_cast<int>(HealthSteps().size()) - 1;
}

}  // namespace

AnnounceResult AnnounceStep(AnnounceState& state, std::int32_t& lastAnnounced, TDateTime start,
                            TDateTime now) {
  AnnounceResult result;
  const int highest = MilestonesReached(start, now) - 1;
  const bool first = !state.Seen;
  // The same start to the millisecond: the dialog rebuilds a start read from the file from its
  // fields, which can differ from the stored digits in the last bits.
  if (!first && Ms(state.Start) != Ms(start)) {
    state = AnnounceState{true, start, now, state.LastRun, highest, HealthReached(start, now)};
    result.LastChanged = lastAnnounced != kMilestoneUnknown;
    lastAnnounced = kMilestoneUnknown;
    return result;
  }
  const TDateTime previous = state.Previous;
  state.Seen = true;
  state.Start = start;
  state.Previous = now;
  if (first) state.HealthPassed = HealthReached(start, now);
  if (first && lastAnnounced == kMilestoneUnknown) {
    // If index 2 was reached by the last run and 4 is reached now, the baseline is 2 and 4 is
    // announced as missed.
    const bool before = state.LastRun && Ms(*state.LastRun) < Ms(now);
    state.Baseline = before ? MilestonesReached(start, *state.LastRun) - 1 : highest;
  }
  // Previous already holds the earlier time here, so later refreshes measure from the clock as it
  // was set back.
  if (!first && Ms(now) <= Ms(previous)) return result;  // the same moment, or the clock set back

  Announcement a;
  const int told = std::max(lastAnnounced, state.Baseline);
  if (highest > told) {
    a.Milestone = highest;
    lastAnnounced = highest;
    result.LastChanged = true;
    const bool lately = MilestonesReached(start, Before(now, kClockJumpMs)) - 1 < highest;
    a.How = first ? Announcement::Missed : lately ? Announcement::Crossed : Announcement::Jumped;
  }
  if (!first) {
    // After a ten-minute gap only the last minute is searched, so a health step passed earlier in
    // the gap is not announced.
    const TDateTime since = std::max(previous, Before(now, kClockJumpMs));
    a.HealthStep = HealthStepCrossed(start, since, now);
    // How stays Crossed without a milestone, so a health step can go alone; beside a jumped
    // milestone it is dropped.
    if (a.HealthStep &&
        (a.How != Announcement::Crossed || static_cast<int>(*a.HealthStep) <= state.HealthPassed))
      a.HealthStep.reset();
    // Raised even when the step was dropped, so it is not announced later.
    state.HealthPassed = std::max(state.HealthPassed, HealthReached(start, now));
  }
  if (a.Milestone || a.HealthStep) result.Say = a;
  return result;
}

std::string AnnouncementSummary(const Announcement& announcement) {
  if (!announcement.Milestone)
    return Sjis(Txt::MilestonePrefix) +
           HealthAfterText(HealthSteps()[announcement.HealthStep.value_or(0)]);
  std::string summary = MilestoneSummary(*announcement.Milestone);
  if (announcement.How == Announcement::Missed) summary += Sjis(Txt::MilestoneMissed);
  if (announcement.How == Announcement::Jumped) summary += Sjis(Txt::MilestoneJumped);
  return summary;
}

std::string AnnouncementBody(const Announcement& announcement, const CounterTexts& texts) {
  std::string body;
  if (announcement.HealthStep)
    body = HealthAfterText(HealthSteps()[*announcement.HealthStep]) + ": " +
           HealthWhatText(*announcement.HealthStep) + "\n";
  return body + MilestoneBody(texts);
}

}  // namespace zumbrelo
