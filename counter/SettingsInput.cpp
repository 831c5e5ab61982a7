#include "counter/SettingsInput.h"
