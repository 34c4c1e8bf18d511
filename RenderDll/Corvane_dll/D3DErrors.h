// Names of DirectDraw result codes.
#pragma once

#include <windows.h>

// "DD_OK" for 0, the DirectDraw name of a listed error code, otherwise
// "Unknown D3D error (XXXXXXXX)" in one static buffer that the next unknown
// code overwrites.
const char* D3DErrorName(HRESULT nCode);
