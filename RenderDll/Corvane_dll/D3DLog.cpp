// "Direct3D.log", opened and closed by d3d_Log.
#include "RenderDll/Common/Render/DriverLog.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Both methods hand mpLogFile to shared helpers, so this driver adds just its variable and name.
void CRender3DD3D::mfUpdateLog() { fDriverLogUpdate(mpLogFile, d3d_Log, "Direct3D"); }

void CRender3DD3D::mfCloseLog() { fDriverLogClose(mpLogFile, "Direct3D"); }
