#include "counter/NumberText.h"
