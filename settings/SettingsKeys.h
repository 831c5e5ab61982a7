// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <variant>

#include "base/WindowBounds.h"
#include "settings/Settings.h"

namespace zumbrelo {

// How a key's value text reads and is written.
enum class KeyKind : std::uint8_t {
  Integer,
  Boolean,
  Start,     // the start date-time, with the locale's decimal separator
  Captions,  // a string whose both defaults are the five default captions; the window checks
             // the number of captions when it applies them
  String,
};

// What the load and the save do with a key.
enum class KeyStep : std::uint8_t {
  ReadAndSaved,
  NewFileOnly,  // written into a new file only; never read, never saved (Version/Exe)
  SavedFixed,   // never read; every save writes the new file's value (Buttons/ClipWidth)
  Optional,     // read; not in a new file; a save writes it only where the file has it already or
                // its value differs from the missing value, so older files stay as they were
};

// Where a key's value lives: a field of the settings record, a window bound, or nowhere.
using SettingsField =
    std::variant<std::monostate, std::int32_t WindowBounds::*, std::int32_t TSettings::*,
                 bool TSettings::*, TDateTime TSettings::*, std::string TSettings::*>;

struct SettingsKey {
  std::string_view Section;
  std::string_view Key;
  KeyKind Kind;
  std::string_view FileValue;     // in the file written when none exists
  std::string_view MissingValue;  // read in place of a missing or ill-formed value
  SettingsField Field;
  KeyStep Step = KeyStep::ReadAndSaved;
};

// Every key of the settings file in file order, which is also the order of the load and the
// save. The new file is this table with a section header wherever the section changes.
// clang-format off
inline constexpr SettingsKey kSettingsKeys[] = {
//  Section      Key                 Kind               File value  Missing  Field
  {"Version",   "Exe",              KeyKind::Integer,  "104",      "",      {}, KeyStep::NewFileOnly},
  {"MainWindow", "X",               KeyKind::Integer,  "200",      "200",   &WindowBounds::X},
  {"MainWindow", "Y",               KeyKind::Integer,  "100",      "100",   &WindowBounds::Y},
  {"MainWindow", "W",               KeyKind::Integer,  "346",      "272",   &WindowBounds::W},
  {"MainWindow", "H",               KeyKind::Integer,  "110",      "110",   &WindowBounds::H},
  {"Prof",      "Start",            KeyKind::Start,    "36892",    "36892", &TSettings::StartTime},
  {"Prof",      "CigsPerDay",       KeyKind::Integer,  "20",       "20",    &TSettings::CigsPerDay},
  {"Prof",      "YensPerBox",       KeyKind::Integer,  "280",      "280",   &TSettings::YensPerBox},
  {"Prof",      "LastMilestone",    KeyKind::Integer,  "-2",       "-2",    &TSettings::LastMilestone, KeyStep::Optional},
  {"Visual",    "LabelCaptions",    KeyKind::Captions, "",         "",      &TSettings::LabelCaptions},
  {"Visual",    "HideWindow",       KeyKind::Boolean,  "0",        "0",     &TSettings::HideWindow},
  {"Visual",    "BackAfter",        KeyKind::Integer,  "5",        "5",     &TSettings::BackAfter},
  {"Visual",    "StayOnTop",        KeyKind::Boolean,  "0",        "0",     &TSettings::StayOnTop},
  {"Visual",    "TitleBarSmall",    KeyKind::Boolean,  "0",        "0",     &TSettings::TitleBarSmall},
  {"Visual",    "TaskBarVisualize", KeyKind::Boolean,  "1",        "1",     &TSettings::TaskBarVisualize},
  {"Visual",    "TaskBarShowTime",  KeyKind::Boolean,  "0",        "0",     &TSettings::TaskBarShowTime},
  {"Visual",    "ShowInPanel",      KeyKind::Boolean,  "1",        "1",     &TSettings::ShowInPanel, KeyStep::Optional},
  {"Buttons",   "Default",          KeyKind::String,   "Conf",     "Conf",  &TSettings::DefaultButton},
  {"Buttons",   "ClipCapt",         KeyKind::Integer,  "0",        "0",     &TSettings::ClipCapt},
  {"Buttons",   "ClipWidth",        KeyKind::Integer,  "-1",       "",      {}, KeyStep::SavedFixed},
  {"ClipBoard", "CopyToBBS",        KeyKind::Boolean,  "1",        "0",     &TSettings::CopyToBBS},
  {"ClipBoard", "ExitProgram",      KeyKind::Boolean,  "0",        "0",     &TSettings::ExitProgram},
  {"Notifications", "NotifyMilestones", KeyKind::Boolean, "1",      "1",     &TSettings::NotifyMilestones, KeyStep::Optional},
};
// clang-format on

// Rows are numbered by their place in the table, so per-key facts fit in a std::bitset.
inline constexpr std::size_t kSettingsKeyCount = std::size(kSettingsKeys);

constexpr bool IsRead(const SettingsKey& key) {
  return key.Step == KeyStep::ReadAndSaved || key.Step == KeyStep::Optional;
}
constexpr bool InNewFile(const SettingsKey& key) {
  return key.Step != KeyStep::Optional;
}
constexpr bool IsSaved(const SettingsKey& key) {
  return key.Step != KeyStep::NewFileOnly;
}

// A row's field must hold what its kind reads; the keys that are read must have a field.
constexpr bool FieldFitsKind(const SettingsKey& key) {
  if (!IsRead(key)) return std::holds_alternative<std::monostate>(key.Field);
  switch (key.Kind) {
    case KeyKind::Integer:
      return std::holds_alternative<std::int32_t TSettings::*>(key.Field) ||
             std::holds_alternative<std::int32_t WindowBounds::*>(key.Field);
    case KeyKind::Boolean: return std::holds_alternative<bool TSettings::*>(key.Field);
    case KeyKind::Start: return std::holds_alternative<TDateTime TSettings::*>(key.Field);
    case KeyKind::Captions:
    case KeyKind::String: return std::holds_alternative<std::string TSettings::*>(key.Field);
  }
  return false;
}

constexpr bool EveryFieldFitsItsKind() {
  for (const SettingsKey& key : kSettingsKeys)
    if (!FieldFitsKind(key)) return false;
  return true;
}
static_assert(EveryFieldFitsItsKind(), "a settings key's field does not hold its kind");

}  // namespace zumbrelo
