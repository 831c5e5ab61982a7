#include "counter/DateTime.h"
