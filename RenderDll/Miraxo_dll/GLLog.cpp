// "OpenGL.log", opened and closed by gl_Log.
#include "RenderDll/Common/Render/DriverLog.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

// The update hands over gl_Log with the file handle; the close works on the handle alone.
void CRender3DOpenGL::mfUpdateLog() { fDriverLogUpdate(mpLogFile, gl_Log, "OpenGL"); }

void CRender3DOpenGL::mfCloseLog() { fDriverLogClose(mpLogFile, "OpenGL"); }
