// A driver's log file, "<api>.log" in the current directory: opened and
// closed by the driver's log variable, appended to, and emptied when it has
// grown above 65536 bytes. The open file is the renderer's mpLogFile.
#pragma once

#include <cstdio>

#include "Core/ConsoleVar.h"

// Applies a change of the log variable (flag 0x2): opens or closes the file.
void fDriverLogUpdate(FILE*& pLogFile, SConsoleVar& LogVar, const char* szApi);
// Closes an open log with its closing banner.
void fDriverLogClose(FILE*& pLogFile, const char* szApi);
