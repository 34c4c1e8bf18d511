// Links between the parts of the linux32 stand-in.
#pragma once

#include <windows.h>

#include "StandinWin32.h"

// The exports of the built-in "ddraw" module.
const SStandinExport* fStandinDDrawExports(int* pnExports);
void fStandinResetModules();
// The size of the display in its current mode.
void fStandinDisplaySize(int* pnWidth, int* pnHeight);
void fStandinResetWindows();
