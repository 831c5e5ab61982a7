#include "counter/Report.h"
