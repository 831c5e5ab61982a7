#pragma once

#include "settings/Settings.h"

namespace zumbrelo {

// The current local date-time at millisecond resolution.
TDateTime CurrentLocalDateTime();

}  // namespace zumbrelo
