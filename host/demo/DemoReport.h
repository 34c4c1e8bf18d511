// What a demo run leaves behind: its pictures (the named captures
// <name>.png, frame-NNN.png and contact-sheet.png in the driver's folder),
// its console (console.txt) and its numbers, printed, with the proof of
// each named capture.
#pragma once

#include <cstdio>

#include "host/CHostConsoleLog.h"
#include "host/demo/DemoDriverRun.h"

// Writes the named captures, the numbered ones and the contact sheet of
// them all, each labelled, below szOut/<driver name>;
// false when a file cannot be written.
bool fDemoWritePictures(const SDemoDriverResult& Result, const char* szOut);
// Writes the console's entries from nFirst on into szOut/<driver name>/console.txt.
bool fDemoWriteConsole(const CHostConsoleLog& Console, size_t nFirst, const SDemoDriverResult& Result,
                       const char* szOut);
// The numbers of the run and, when it failed, why.
void fDemoPrintSummary(FILE* pOut, const SDemoDriverResult& Result);
