// SPDX-License-Identifier: GPL-3.0-or-later
// What the counter announces at a refresh: a milestone crossed while running, one reached while
// the program was not running or while the clock jumped, and the health step crossed with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "counter/DateTime.h"
#include "counter/Tick.h"

namespace zumbrelo {

// A milestone reached this long before the refresh that sees it was missed, not crossed.
inline constexpr std::int64_t kClockJumpMs = 60'000;

struct AnnounceState {
  bool Seen = false;  // a refresh with a start has been seen in this run
  TDateTime Start = 0;
  TDateTime Previous = 0;  // now at the previous refresh
  // When the settings file was last written (the program's last run), if known: without a
  // remembered milestone, what was reached by then counts as told.
  std::optional<TDateTime> LastRun;
  // What counts as told besides `lastAnnounced`.
  int Baseline = -1;
  // The highest health step reached in this run: a clock set back never repeats one.
  int HealthPassed = -1;
};

struct Announcement {
  enum Kind { Crossed, Missed, Jumped } How = Crossed;
  std::optional<int> Milestone;           // the milestone (index as in Milestone.h)
  std::optional<std::size_t> HealthStep;  // a health step crossed while running
};

struct AnnounceResult {
  std::optional<Announcement> Say;  // nullopt: nothing to say
  bool LastChanged = false;         // `lastAnnounced` changed and wants saving
};

// One refresh at `now` with a start set. `lastAnnounced` is the last milestone announced for
// this start (-1: none; kMilestoneUnknown: not remembered), kept in the settings; it only grows,
// so a clock set back never repeats a milestone.
// - The first refresh of a run announces once the highest milestone reached beyond it
//   (Missed); when it is not remembered, beyond the milestones reached by LastRun (all that is
//   reached when LastRun is unknown or later).
// - Later refreshes announce the highest milestone reached beyond it: Crossed when it was
//   reached within kClockJumpMs, Jumped (the clock moved forward past it) otherwise.
// - A health step reached within kClockJumpMs, after the previous refresh, goes with it.
// - A new start is a baseline: what it has reached counts as told, `lastAnnounced` becomes
//   kMilestoneUnknown (so a file never had the key, none is written) and nothing is said.
AnnounceResult AnnounceStep(AnnounceState& state, std::int32_t& lastAnnounced, TDateTime start,
                            TDateTime now);

// The notification's summary and body, CP932: the milestone's name ("禁煙 3日") with
// "を達成しました（前回の終了後）" when missed or "…（中断の間に）" when the clock jumped; a
// health step alone as "禁煙 20分". The body carries the health step's text above the figures.
std::string AnnouncementSummary(const Announcement& announcement);
std::string AnnouncementBody(const Announcement& announcement, const CounterTexts& texts);

}  // namespace zumbrelo
