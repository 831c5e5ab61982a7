// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Time.h"

namespace zumbrelo {

// One earlier attempt at quitting: from its start to the moment the user started afresh.
struct TAttempt {
  TDateTime Start = 0.0;
  TDateTime End = 0.0;
  friend bool operator==(const TAttempt&, const TAttempt&) = default;
};

inline constexpr std::int32_t kMilestoneUnknown = -2;

// Every user setting. A record that was never loaded is all zero, empty and false, but for
// the milestone that is not known.
// Strings hold CP932 bytes exactly as the settings file does.
struct TSettings {
  TDateTime StartTime = 0.0;
  std::int32_t CigsPerDay = 0;
  std::int32_t YensPerBox = 0;
  std::string LabelCaptions;
  bool HideWindow = false;
  std::int32_t BackAfter = 0;
  bool StayOnTop = false;
  bool TitleBarSmall = false;
  bool TaskBarVisualize = false;
  bool TaskBarShowTime = false;
  // The counter's icon in the panel; on when the key is missing.
  bool ShowInPanel = false;
  std::string DefaultButton;
  std::int32_t ClipCapt = 0;
  bool CopyToBBS = false;
  bool ExitProgram = false;
  // Milestone notifications; on when the key is missing.
  bool NotifyMilestones = false;
  // The last milestone announced for this start (-1: none yet), or kMilestoneUnknown when the
  // key is missing (the file comes from before milestones were remembered) and before a load.
  std::int32_t LastMilestone = kMilestoneUnknown;
  // Earlier attempts, in the order of the file's [History] section.
  std::vector<TAttempt> History;

  friend bool operator==(const TSettings&, const TSettings&) = default;
};

}  // namespace zumbrelo
