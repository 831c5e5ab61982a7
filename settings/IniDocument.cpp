#include "settings/IniDocument.h"
