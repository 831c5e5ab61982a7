// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace zumbrelo {

// Where the settings file of a run lives, chosen once at start-up: every load and save of the
// run uses this one path.
struct SettingsPlace {
  std::string path;
  // The per-user folder that must exist before the file can be created there; empty when the
  // file lives beside the executable or where --settings put it.
  std::string folderToCreate;
  friend bool operator==(const SettingsPlace&, const SettingsPlace&) = default;
};

// What the choice looks at; tests give their own answers, since root may write anywhere.
struct PlaceFacts {
  // The executable's path with ".ini" (SettingsPath()).
  std::string besideExecutable;
  // The FILE of --settings, as given.
  std::optional<std::string> settingsOption;
  // Makes a relative --settings path absolute.
  std::string workingFolder;
  std::optional<std::string> xdgConfigHome;
  // The user's home folder; empty when none is known.
  std::string home;
  // Something (a file, a link, anything) is at the path.
  std::function<bool(const std::string& path)> exists;
  // The user may create files in the folder.
  std::function<bool(const std::string& folder)> folderWritable;
  // The executable is an installed copy (InstalledLayout): its file is the user's, never beside.
  bool installed = false;
};

// Whether the executable lies in an installed layout: in a folder named "bin" whose parent
// holds share/applications/<the desktop entry>, as `cmake --install` and the package lay it out
// under any prefix.
bool InstalledLayout(const std::string& executable,
                     const std::function<bool(const std::string& path)>& exists);

// --settings FILE when given; else, for a copy that is not installed, beside the executable when
// a file is there or its folder is writable (a portable copy keeps its file); else
// $XDG_CONFIG_HOME/zumbrelo/ (~/.config when the variable is unset or not absolute) with the
// same file name.
SettingsPlace ChooseSettingsPlace(const PlaceFacts& facts);

// The facts of this process: /proc/self/exe, the environment, the password entry, lstat and
// access().
PlaceFacts CurrentPlaceFacts(std::optional<std::string> settingsOption);

// Creates the folder and any missing parents with mode 0700, as the user's private
// configuration. Throws SettingsError (path and system text, CP932) when one cannot be made.
void CreateSettingsFolder(const std::string& folder);

}  // namespace zumbrelo
