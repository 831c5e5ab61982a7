// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>

namespace zumbrelo {

// Gives the settings file's path each time the file is loaded or saved.
using SettingsPathSource = std::function<std::string()>;

}  // namespace zumbrelo
