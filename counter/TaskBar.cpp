#include "counter/TaskBar.h"
