// SPDX-License-Identifier: GPL-3.0-or-later
// What the body gets back after the last cigarette, and when.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "counter/DateTime.h"

namespace zumbrelo {

enum class HealthUnit { Minutes, Hours, Weeks, Months, Years };

// One step: reached `From` units after the start (a range is reached at its first bound and
// described with it, `To` being 0 otherwise).
struct HealthStep {
  int From;
  int To;
  HealthUnit Unit;
};

// The steps in order.
const std::vector<HealthStep>& HealthSteps();

// The moment a step is reached for a start: minutes, hours and weeks count the time elapsed;
// months and years the calendar breakdown the window shows (the first moment it shows them).
TDateTime HealthReachedAt(const HealthStep& step, TDateTime start);

struct HealthState {
  bool Reached = false;
  TDateTime At = 0;  // the moment it is (or will be) reached
  TPastTime ToGo{};  // from now to At, by the window's breakdown; zero once reached
};
// Every step's state at `now` for a start (a start in the future has reached nothing).
std::vector<HealthState> HealthStates(TDateTime start, TDateTime now);

// The first step not yet reached at `now`; nullopt when all are.
std::optional<std::size_t> NextHealthStep(TDateTime start, TDateTime now);

// The highest step reached after `previous` and by `now`; nullopt when none lies between.
std::optional<std::size_t> HealthStepCrossed(TDateTime start, TDateTime previous, TDateTime now);

// Texts, CP932: "20分", "2～12週間"; the step's description; "2027/01/02 15:37 に達成" or
// "あと 10日 23時間 5分"; the panel icon's line "次は 2～12週間: あと 10日 23時間 5分".
std::string HealthAfterText(const HealthStep& step);
std::string HealthWhatText(std::size_t step);
std::string HealthStateText(const HealthState& state);
// Years, months, days, hours and minutes, from the first that is not zero ("0分" when all are).
std::string BreakdownText(const TPastTime& span);
// "yyyy/mm/dd hh:nn".
std::string DateTimeText(TDateTime value);
std::string HealthNextLine(TDateTime start, TDateTime now);

}  // namespace zumbrelo
