// libMiraxel.so loaded by our host.
#include "tests/miraxel/MiraxelDriverLoadCases.h"
