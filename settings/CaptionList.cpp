#include "settings/CaptionList.h"
