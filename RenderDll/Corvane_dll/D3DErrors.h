// Names of DirectDraw result codes, and the report of a host allocation the
// driver could not make.
#pragma once

#include <windows.h>

// "DD_OK" for 0, the DirectDraw name of a listed error code, otherwise
// "Unknown D3D error (XXXXXXXX)" in one static buffer that the next unknown
// code overwrites.
const char* D3DErrorName(HRESULT nCode);

// Reports through the host's fatal service that the host gave no memory for
// szWhat ("D3D Driver: Can't allocate <what>"); the caller then stops what
// needed it.
void fD3DNoMemory(const char* szWhat);
