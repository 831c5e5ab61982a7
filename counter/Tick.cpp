#include "counter/Tick.h"
