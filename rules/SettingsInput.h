// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "settings/CaptionList.h"
#include "settings/Settings.h"
#include "settings/SettingsKeys.h"

namespace zumbrelo {

// The texts and states of the settings dialog's controls (texts as CP932 bytes).
struct DialogFields {
  std::string Year, Month, Day, Hour, Minute;
  std::string CigPerDay, YenPerBox;
  CaptionTexts Captions;
  bool Hide = false;
  std::string ShowAgain;
  bool OnTop = false, SmallTitle = false, TaskBarVis = false, TaskBarTime = false;
  int DefButtonIndex = 0;  // -1 when none is selected
  int ClipCaptIndex = 0;   // -1 when none is selected
  bool Clip2ch = false, CopyAndExit = false;
};

// The fill of the dialog from the settings; captions and the clip-caption choice come from what
// the main window shows, so the caller passes them.
DialogFields SettingsToDialog(const TSettings& settings, const CaptionTexts& shownCaptions,
                              const std::string& shownClipCaption);

// The dialog's start-time edits for a date-time (year, month, day, hour, minute; no seconds).
void ShowStartTime(TDateTime value, DialogFields& fields);

// The check of OK. Every field is converted and checked before anything is stored, so a
// failure stores nothing.
struct DialogOutcome {
  enum Kind {
    Stored,          // settings holds the new record
    DateMessage,     // leap-day or invalid-date message (MsgBox 'e'), then the recovery
    ConversionError  // "'…' は整数ではありません" for the default error display
  } kind = Stored;
  std::string message;  // CP932
  TSettings settings;
};
DialogOutcome DialogToSettings(const DialogFields& fields, const TSettings& current);

// The settings fields whose controls the user changed between the fill and OK.
std::vector<SettingsField> ChangedFields(const DialogFields& filled, const DialogFields& confirmed);

}  // namespace zumbrelo
