// SPDX-License-Identifier: GPL-3.0-or-later
// Starting with the session: the autostart entry's place and contents.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zumbrelo {

// $XDG_CONFIG_HOME/autostart/<file> ($HOME/.config when the variable is unset, empty or not
// absolute); empty when neither gives a folder.
std::string AutostartPath(const std::optional<std::string>& xdgConfigHome, const std::string& home,
                          std::string_view fileName);

// The desktop entry's text with its Exec line naming how to start this copy: left as it is for
// an installed copy, else the executable's path and "--settings" with the settings file, each
// quoted as desktop entries quote arguments.
std::string AutostartEntry(std::string_view entry, bool installed, const std::string& executable,
                           const std::string& settingsPath);

// One argument of an Exec line: in double quotes, with the characters that need it escaped,
// "%" doubled, and every backslash doubled again for the value's own escapes.
std::string ExecArgument(std::string_view argument);

// An entry that starts with the session: one that exists and whose main group does not say
// Hidden=true.
bool AutostartActive(const std::optional<std::string>& entry);

}  // namespace zumbrelo
