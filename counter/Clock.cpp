#include "counter/Clock.h"
