#include "ui/Platform.h"
