// Slot 77: the flush of one render-buffer batch through the working layers
// of its effector.
#include <cstdint>
#include <x86intrin.h>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DVars.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

// Draws the current render-buffer batch, with its counters, timing and debug overlays. mfRB_End
// evaluates deforms and fog, sets the cull mode and depth bias for the whole batch, and hands the
// layers to RB_DrawLayers. The mirror flag here reverses the culling. Because a failed draw can
// release the device, the pointer is tested again after each stage of the work.
int gbD3DMirrorView = 0;

namespace
{
constexpr uint32_t TSC_OVERHEAD = 34;

// The low half of the counter is enough, since unsigned subtraction still gives the right interval
// when it wraps once between two readings.
uint32_t fTicksLow() { return static_cast<uint32_t>(__rdtsc()); }

double fTicksToMs(uint32_t nTicks) { return nTicks * gHost.mSecondsPerTick * 1000.0; }

// The reported name of the batch's effector for the trace.
const char* fEffectorName() { return gRBCurEffector ? gRBCurEffector->mszName : ""; }
}  // namespace

// A mirrored view reverses the winding of triangles on screen, so the culled side is swapped:
// ECULL_Back gives D3DCULL_CW normally and D3DCULL_CCW in a mirror. Any other code except
// ECULL_None gets the opposite pair.
DWORD fD3DCullMode(int nCull, int bMirror)
{
    if (nCull == ECULL_None)
        return D3DCULL_NONE;
    if (nCull == ECULL_Back)
        return bMirror ? D3DCULL_CCW : D3DCULL_CW;
    return bMirror ? D3DCULL_CW : D3DCULL_CCW;
}

void CRender3DD3D::mfRB_End()
{
    try
    {
        const uint32_t nFlushStart = fTicksLow();
        SEffector* pEf = gRBCurEffector;
        if (!pEf || !gRBNumIndices || ((pEf->mnFlags & EF_FOGONLY) && !gRBFogNum))
            return;
        // A device released by the error path draws nothing until the next open.
        if (!mDirect3DDevice7 || !gRBVerts)
            return;

        RB_CheckEndMarks("CRender3DD3D");

        ++mnRendEffectors;
        mnRendVerts += gRBNumVerts;
        // A batch of 300 indices with 2 layers adds 300 to the first counter and 600 to the
        // second.
        mnRendIndicesByPass += gRBNumIndices;
        mnRendIndices += gRBNumIndices * gRBNumLayers;

        mfRB_EvalDeforms();
        mfRB_EvalFog();
        mfLogPrintf(" RendEffector '%s', ID: %d, LM: %d, Obj: 0x%x, FB: %d (%d verts, %d inds)\n",
                    pEf->mszName, pEf->mnId, pEf->mnLightmapIndex,
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(gRBCurObject)), gRBFogNum,
                    gRBNumVerts, gRBNumIndices);

        mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_CULLMODE,
                                         fD3DCullMode(pEf->mnCull, gbD3DMirrorView));
        const bool bOffset = (pEf->mnFlags & EF_POLYGONOFFSET) != 0;
        if (bOffset)
            mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_ZBIAS, fVarInt(&d3d_DecalOffset));

        // With a single unmerged layer the streams can be set once here, and the mark tells
        // fRBPassDiffuse and fRBPassTexCoords to leave them alone. Otherwise the mark must be
        // cleared, because it stays on the effector from one batch to the next.
        if (gRBNumLayers <= 1 && !(pEf->mnFlags & EF_MERGED))
        {
            pEf->mnFlags |= EF_BACKENDMARK;
            gRBStrided.diffuse.lpvData = gRBOutColors;
            gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
        }
        else
            pEf->mnFlags &= ~EF_BACKENDMARK;

        const uint32_t nPassStart = fTicksLow();
        // The error path may have released the device inside a pass.
        if (!RB_DrawLayers(*this, pEf, [this] { return mDirect3DDevice7 != nullptr; }))
            return;
        if (gRBLightMask)
            mfRB_DynLM();
        if (r_ShowLines.mnValue && mDirect3DDevice7)
            mfShowLines();
        if (r_ShowNormals.mnValue && mDirect3DDevice7)
            mfShowNormals();
        const uint32_t nPassTicks = fTicksLow() - nPassStart - TSC_OVERHEAD;

        // The error path of a pass or an overlay may have released the device.
        if (bOffset && mDirect3DDevice7)
            mDirect3DDevice7->SetRenderState(D3DRENDERSTATE_ZBIAS, 0);
        const uint32_t nFlushTicks = fTicksLow() - nFlushStart - TSC_OVERHEAD;
        mfLogPrintf("  **Time 'RB_End' (Complex: %f msec, RenderBuf: %f msec)\n",
                    fTicksToMs(nFlushTicks), fTicksToMs(nPassTicks));
    }
    catch (const char*)
    {
        // A thrown message string passes on untouched; other exceptions are first traced with the
        // effector's name.
        throw;
    }
    catch (...)
    {
        gHost.mConsole->mfTrace("CRender3DD3D::mfRB_End");
        gHost.mConsole->mfTrace("(Effector: '%s')", fEffectorName());
        throw;
    }
}
