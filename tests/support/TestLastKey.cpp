// The host's last key as the test backend keeps it, in a file of its own:
// programs that link a real backend take that one's.
#include "RenderDll/Common/Render3D.h"

int gLastKey;
