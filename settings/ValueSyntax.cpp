#include "settings/ValueSyntax.h"
