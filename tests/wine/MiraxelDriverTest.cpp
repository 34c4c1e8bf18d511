// Miraxel.dll loaded by our host under Wine.
#include "tests/miraxel/MiraxelDriverLoadCases.h"
