// SPDX-License-Identifier: GPL-3.0-or-later
// The run's settings file for the main window: load, saves loud and quiet, what changed since.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/WindowBounds.h"
#include "settings/Settings.h"
#include "settings/SettingsFile.h"

namespace zumbrelo {

class SettingsKeeper {
 public:
  SettingsKeeper(SettingsPathSource path, IMessages& messages, char decimalSeparator);

  // SettingsFile::Load; what it read is remembered as saved. Throws as Load does.
  bool Load(TSettings& settings, WindowBounds& bounds);
  // SettingsFile::Save with its messages; remembered when written. Throws as Save does.
  bool Save(const TSettings& settings, const WindowBounds& bounds);
  // The same without any message box and catching every error; true when the file was written.
  // Why it failed is in QuietFailure().
  bool SaveQuietly(const TSettings& settings, const WindowBounds& bounds);
  // A quiet save, only when the settings or bounds differ from the last load or save (or there
  // was none).
  void SaveIfChanged(const TSettings& settings, const WindowBounds& bounds);
  bool ChangedSinceSaved(const TSettings& settings, const WindowBounds& bounds) const;

  // The user confirmed changes to these fields (SettingsFile::Confirmed).
  void Confirmed(const std::vector<SettingsField>& changed) { file_.Confirmed(changed); }
  // Why the last quiet save failed ("path: reason", UTF-8); empty after one that succeeded.
  const std::string& QuietFailure() const { return quietFailure_; }
  void ClearQuietFailure() { quietFailure_.clear(); }
  SettingsFile& File() { return file_; }

 private:
  void Remember(const TSettings& settings, const WindowBounds& bounds);

  IMessages& messages_;
  SettingsFile file_;
  std::string quietFailure_;
  std::optional<TSettings> savedSettings_;  // as in the file after the last load or save
  WindowBounds savedBounds_;
};

}  // namespace zumbrelo
