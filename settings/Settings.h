// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "base/Time.h"

namespace zumbrelo {

// Every user setting. A record that was never loaded is all zero, empty and false.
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

  friend bool operator==(const TSettings&, const TSettings&) = default;
};

}  // namespace zumbrelo
