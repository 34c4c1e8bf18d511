// Slot 18: the render buffer of the driver, made when the driver opens.
#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Sizes the render buffer from the console variables, clears the frame counters and prepares the
// stream table that the draw calls read. Position and strides are fixed here, after RB_InitBuffers
// has succeeded; the colour and coordinate pointers are filled in by the batch flush or the layer
// routines.
D3DDRAWPRIMITIVESTRIDEDDATA gRBStrided = {};

void CRender3DD3D::mfRB_Init()
{
    GUARDED_BEGIN
    const int nVerts = fVarInt(&d3d_RB_Verts);
    const int nTris = fVarInt(&d3d_RB_Tris);
    gHost.mConsole->mfLog(4, "\nInit render buffer (%d verts, %d tris)...\n", nVerts, nTris);
    if (!RB_InitBuffers(nVerts, nTris))
    {
        gHost.mConsole->mfFatal("Can't allocate buffers for RB");
        return;
    }
    mnRendElements = mnRendEffectors = mnRendVerts = 0;
    mnRendIndices = mnRendIndicesByPass = 0;
    mOverdrawSum = 0.0f;
    gNumRendItems = 0;
    // Clearing the table also drops colour and coordinate pointers left from an earlier buffer.
    gRBStrided = {};
    gRBStrided.position.lpvData = gRBVerts;
    gRBStrided.position.dwStride = sizeof(SRBVertex);
    gRBStrided.diffuse.dwStride = sizeof(SRBColor);
    gRBStrided.textureCoords[0].dwStride = sizeof(SRBTexCoord);
    gRBStrided.textureCoords[1].dwStride = sizeof(SRBTexCoord);
    GUARDED_END("CRender3DD3D::mfRB_Init")
}
