// Multitexture and bump-mapped passes of the effector render routines, and
// the bump-environment set-up of slot 82.
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DRenderFuncs.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"

namespace
{
// Draws layers that need two or three textures at once and sets up the bump-environment stages.
// The two mesh methods share fBindTwoStages before the draw and fRestoreTwoStages after it, and
// differ in how the indices are submitted. mfMTDrawMeshBump brackets its draw with two
// mfSetupBumpEnv calls, the second with mode 0 to put the stages back. The single-stage routines
// count on that restored state: stage 0 modulating and stage 1 disabled.
constexpr int FORMAT_STAGE1 = 0xa0;
constexpr int FORMAT_STAGE2 = 0xb0;
constexpr double DEG_TO_RAD = M_PI / 180.0;

enum
{
    EBUMP_Zelph = 1,
    EBUMP_Eye = 2,
    EBUMP_Wave = 3,
};

// The defaults form the identity, which leaves the bump offsets as the texture gives them.
struct SBumpMatrix
{
    float m00 = 1.0f, m01 = 0.0f, m10 = 0.0f, m11 = 1.0f;
};

// Rows from two angles in degrees.
SBumpMatrix fBumpFromAngles(double fA, double fB)
{
    // Each row depends on one angle only, so the result is a true rotation just when both angles
    // are equal. Angles 0 and 90 give the rows (1, 0) and (1, 0).
    SBumpMatrix M;
    M.m00 = static_cast<float>(std::cos(fA * DEG_TO_RAD));
    M.m01 = static_cast<float>(-std::sin(fA * DEG_TO_RAD));
    M.m10 = static_cast<float>(std::sin(fB * DEG_TO_RAD));
    M.m11 = static_cast<float>(std::cos(fB * DEG_TO_RAD));
    return M;
}

// Whole degrees toward zero, in 0 .. 359.
int fWholeDegrees(double fRadians)
{
    // For example, -0.5 radians is about -28.6 degrees, cut to -28 and returned as 332.
    int n = static_cast<int>(fRadians / DEG_TO_RAD);
    return n < 0 ? n + 360 : n;
}

SBumpMatrix fBumpMatrix(const SEffector* pEffector)
{
    switch (pEffector->mnBumpEval)
    {
    case EBUMP_Zelph:
    {
        const float x = gDiffuseLightDir[0], y = gDiffuseLightDir[1], z = gDiffuseLightDir[2];
        int nYaw, nPitch;
        // A vertical light has no yaw, so it is fixed at 0. Light (0, 0, 1) gives pitch 90, and
        // the angles -90 and 0 then make the rows (0, 1) and (0, 1).
        if (x == 0.0f && y == 0.0f)
        {
            nYaw = 0;
            nPitch = z > 0.0f ? 90 : 270;
        }
        else
        {
            nYaw = fWholeDegrees(std::atan2(y, x));
            nPitch = fWholeDegrees(std::atan2(z, std::sqrt(x * x + y * y)));
        }
        return fBumpFromAngles(-nPitch, nYaw);
    }
    case EBUMP_Eye:
        return fBumpFromAngles(gViewDef.mAngles[0], gViewDef.mAngles[1]);
    case EBUMP_Wave:
    {
        SBumpMatrix M;
        const SWaveForm& W = pEffector->mBumpWave;
        if (W.meType == EWF_None)
            return M;
        // The bracket counts turns, one turn being the whole table, and the mask wraps the entry.
        // At time 3 with frequency 0.5 and phase 0.25 that is 1.75 turns, which reads the entry
        // three quarters through the table. m00 stays 1.
        const int i = static_cast<int>((gTime * W.mfFreq + W.mfPhase) * WAVE_TABLE_SIZE) & WAVE_TABLE_MASK;
        const float s = gSinTable[i] * W.mfAmp + W.mfLevel;
        M.m01 = -s;
        M.m10 = s;
        M.m11 = gCosTable[i] * W.mfAmp + W.mfLevel;
        return M;
    }
    default:
        return SBumpMatrix();
    }
}

DWORD fFloatBits(float f)
{
    DWORD n;
    static_assert(sizeof n == sizeof f);
    std::memcpy(&n, &f, sizeof n);
    return n;
}

// Leaves stage 0 current and modulating, stage 1 disabled.
void fRestoreTwoStages(CRender3DD3D* pRd)
{
    pRd->mnCurStage = 0;
    pRd->mfSetColorOp(ECO_Modulate, 0);
    pRd->mfSetColorOp(ECO_None, 1);
    // The draw before this may have released the device; mfSetColorOp makes the same test for
    // itself.
    if (pRd->mDirect3DDevice7)
        pRd->mDirect3DDevice7->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// Stage set-up and binds of a two-stage pass: the layer's stage 1 on device
// stage 0 (second coordinates), its stage 0 on device stage 1 (first).
bool fBindTwoStages(CRender3DD3D* pRd, SEfLayer* pLayer, bool bTestFirst)
{
    pRd->mfSetColorOp(ECO_Modulate, 0);
    pRd->mfSetColorOp(ECO_Modulate, 1);
    // Alpha is passed through from the second argument, by Direct3D's default the result of stage
    // 0, so the texture on stage 1 adds none of its own.
    pRd->mDirect3DDevice7->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
    pRd->mfState(RB_STATE_OPAQUE);
    // Only the triangle-list caller gives up when this first bind fails; the command path carries
    // on with the second.
    if (!pLayer->mStages[1].mfBindTexture(0, 0) && bTestFirst)
        return false;
    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[1];
    if (!pLayer->mStages[0].mfBindTexture(0, 1))
        return false;
    gRBStrided.textureCoords[1].lpvData = gRBOutTexCoords[0];
    return true;
}
}  // namespace

void CRender3DD3D::mfMTDrawMesh(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7 || !fBindTwoStages(this, pLayer, true))
        return;
    fRBDrawTriangles(RB_FVF_TWO_TEX, "CRender3DD3D::mfMTDrawMesh: DrawIndexedPrimitiveStrided error");
    fRestoreTwoStages(this);
    GUARDED_END("CRender3DD3D::mfMTDrawMesh")
}

void CRender3DD3D::mfMTCmdsDrawMesh(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7 || !fBindTwoStages(this, pLayer, false))
        return;
    fRBDrawCommands(RB_FVF_TWO_TEX, "CRender3DD3D::mfMTCmdsDrawMesh: DrawIndexedPrimitiveStrided error");
    // A failed command draw may have released the device, and then there are no stages left to
    // restore.
    if (!mDirect3DDevice7)
        return;
    mfBindTexture(0, 0);
    fRestoreTwoStages(this);
    GUARDED_END("CRender3DD3D::mfMTCmdsDrawMesh")
}

void CRender3DD3D::mfMTDrawMeshBump(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    static const char* const szMessage = "CRender3DD3D::mfMTDrawMeshBump: DrawIndexedPrimitiveStrided error";
    if (!mDirect3DDevice7)
        return;
    mfState(pLayer->mnState);
    // Without bump-environment support the layer falls back to its stage 0 texture alone.
    if (!mbBumpEnv)
    {
        if (!pLayer->mStages[0].mfBindTexture(0, -1))
            return;
        gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
        fRBDrawTriangles(RB_FVF_ONE_TEX, szMessage);
        return;
    }
    SEffector* pEf = gRBCurEffector;
    // mfSetupBumpEnv only tells zero from nonzero, so 1 and 2 lead to the same set-up.
    const int nMode = pLayer->mStages[2].mnLightmapStage ? 2 : 1;
    mnCurStage = 0;
    pLayer->mStages[0].mfBindTexture(0, -1);
    pLayer->mStages[1].mfBindProcTexture(pLayer, pEf->mnFlags & EF_AUTOPROC);
    if (!pLayer->mStages[2].mfBindTexture(FORMAT_STAGE2, -1))
        return;
    // Two coordinate sets serve three stages: stages 0 and 1 share the first, and stage 2 reads
    // the second, which holds the layer's third set. This must agree with the TEXCOORDINDEX values
    // in mfSetupBumpEnv.
    gRBStrided.textureCoords[0].lpvData = gRBOutTexCoords[0];
    gRBStrided.textureCoords[1].lpvData = gRBOutTexCoords[2];
    mfSetupBumpEnv(nMode, pLayer, pEf);
    fRBDrawTriangles(RB_FVF_TWO_TEX, szMessage);
    mfSetupBumpEnv(0, pLayer, pEf);
    GUARDED_END("CRender3DD3D::mfMTDrawMeshBump")
}

int CRender3DD3D::mfSetupBumpEnv(int nMode, SEfLayer* pLayer, SEffector* pEffector)
{
    GUARDED_BEGIN
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    if (!mbBumpEnv || !r_UseBumpmap.mnValue || !pDevice)
        return 0;
    // Stage 1 goes back to its own coordinate set, which the two-stage passes rely on. Disabling
    // it ends the texture cascade there.
    if (!nMode)
    {
        mfBindTexture(0, FORMAT_STAGE1);
        mfBindTexture(0, FORMAT_STAGE2);
        mnCurStage = 0;
        pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
        mfSetColorOp(ECO_Modulate, 0);
        mfSetColorOp(ECO_None, 1);
        mfSetColorOp(ECO_None, 2);
        return 1;
    }
    const SBumpMatrix M = fBumpMatrix(pEffector);
    mfSetColorOp(ECO_SelectArg1, 0);
    // This operation shifts the coordinates of the following stage by the bump texture times the
    // matrix, so the environment texture has to sit on stage 2.
    mfSetColorOp(ECO_BumpEnvMap, 1);
    pDevice->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    pDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT00, fFloatBits(M.m00));
    pDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT01, fFloatBits(M.m01));
    pDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT10, fFloatBits(M.m10));
    pDevice->SetTextureStageState(1, D3DTSS_BUMPENVMAT11, fFloatBits(M.m11));
    pDevice->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
    // A scale of 0 counts as not set and becomes 1.
    const float fScale = pEffector->mfBumpScale != 0.0f ? pEffector->mfBumpScale : 1.0f;
    pDevice->SetTextureStageState(1, D3DTSS_BUMPENVLSCALE, fFloatBits(fScale));
    pDevice->SetTextureStageState(1, D3DTSS_BUMPENVLOFFSET, fFloatBits(pEffector->mfBumpOffset));
    pDevice->SetTextureStageState(2, D3DTSS_TEXCOORDINDEX, 1);
    mfSetColorOp(pLayer->mStages[2].mnColorOp, 2);
    pDevice->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    pDevice->SetTextureStageState(2, D3DTSS_COLORARG2, D3DTA_CURRENT);
    return 1;
    GUARDED_END("CRender3DD3D::mfSetupBumpEnv")
}
