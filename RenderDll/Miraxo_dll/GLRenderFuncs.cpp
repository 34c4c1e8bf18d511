// The effector draw routines of slot 66: each draws one working layer of
// the current batch, with its textures, environment and state word.
#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "RenderDll/Common/Elements/RBAnimGroups.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
constexpr unsigned int STATE_OPAQUE = 0x100;
// Colour-operation code of the detail pass's combination.
constexpr int ECO_DetailCombine = 5;

void fEmptyRoutine(SEfLayer*) {}

// A fog layer after a layer that already modulated its colours by fog.
bool fSkipLayer(const SEfLayer* pLayer)
{
    return !pLayer->mnInUse || (pLayer->mnFogLayer && gRBFogModulated);
}

// True when mfRB_End has already pointed the colour and coordinate arrays for a single-layer
// batch.
bool fSharedPointers() { return (gRBCurEffector->mnFlags & EF_BACKENDMARK) != 0; }

void fPointColors()
{
    if (!fSharedPointers())
        pglColorPointer(4, GL_UNSIGNED_BYTE, 0, gRBOutColors);
}

void fPointTexCoords()
{
    if (!fSharedPointers())
        pglTexCoordPointer(2, GL_FLOAT, 0, gRBOutTexCoords[0]);
}

// Unit nUnit's coordinate array at the output coordinates of stage nStage.
void fPointUnitTexCoords(CRender3DOpenGL& Renderer, int nUnit, int nStage)
{
    // The coordinate pointer and its enable belong to the selected unit, so the selection has to
    // come first.
    Renderer.mfSelectUnit(nUnit);
    pglTexCoordPointer(2, GL_FLOAT, 0, gRBOutTexCoords[nStage]);
    pglEnableClientState(GL_TEXTURE_COORD_ARRAY);
}

void fDrawBatch() { GL_DrawIndices(gRBNumIndices, gRBIndices); }

void fDrawBatchOrCommands(bool bCommands)
{
    if (bCommands)
        GL_DrawCommands(gRBExtIndices);
    else
        fDrawBatch();
}

// Stage 0 on unit 1 and stage 1 on unit 0, opaque, in one pass, both
// units modulating: unit 0 does not keep the combination a layer before
// (blend by the vertex alpha, the detail pass) gave it.
void fDrawTwoUnits(CRender3DOpenGL& Renderer, SEfLayer* pLayer, bool bCommands)
{
    // The layer's own state word is not used on this path.
    Renderer.mfState(STATE_OPAQUE);
    Renderer.mfEnableMultitexture(1);
    pLayer->mStages[0].mfBindTexture(0, 1);
    fPointUnitTexCoords(Renderer, 1, 0);
    // Unit 0 is set up last so that it is the selected one for mfSetTexEnv, whose cache covers
    // unit 0 only.
    pLayer->mStages[1].mfBindTexture(0, 0);
    fPointUnitTexCoords(Renderer, 0, 1);
    Renderer.mfSetTexEnv(ECO_Modulate);
    fDrawBatchOrCommands(bCommands);
    // Switched off again so that the single-texture layers that follow are not modulated by unit
    // 1.
    Renderer.mfEnableMultitexture(0);
}
}  // namespace

// Applies a colour-operation code to the texture environment and remembers it in mnTexEnvMode[0].
// Code that sets the environment directly must update that field too, as mfRB_DrawAll does, or the
// next call may wrongly return early.
void CRender3DOpenGL::mfSetTexEnv(int nCode)
{
    if (nCode == mnTexEnvMode[0])
        return;
    // Stored before the fallback below, so asking again for an unsupported combination does not
    // repeat the GL call.
    mnTexEnvMode[0] = nCode;
    // The combinations need the combiner extension; without it they modulate.
    if ((nCode != ECO_BlendDiffuseAlpha && nCode != ECO_DetailCombine) || !gbSupportTexEnvCombine4)
    {
        pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        return;
    }
    const bool bDetail = nCode == ECO_DetailCombine;
    // In GL_ADD mode the combiner computes source 0 * source 1 + source 2 * source 3. The
    // diffuse-alpha blend is thus texture * alpha + vertex colour * (1 - alpha): alpha 0.25,
    // texture 0.8 and colour 0.4 give 0.2 + 0.3 = 0.5. The detail case uses the second texture's
    // colour as the blend factor between the first texture and the vertex colour.
    const GLenum Sources[4] = {GLenum(bDetail ? GLX_TEXTURE0 : GL_TEXTURE),
                               GLenum(bDetail ? GLX_TEXTURE1 : GLX_PRIMARY_COLOR), GLenum(GLX_PRIMARY_COLOR),
                               GLenum(bDetail ? GLX_TEXTURE1 : GLX_PRIMARY_COLOR)};
    const GLenum Operands[4] = {GL_SRC_COLOR, GLenum(bDetail ? GL_SRC_COLOR : GL_SRC_ALPHA), GL_SRC_COLOR,
                                GLenum(bDetail ? GL_ONE_MINUS_SRC_COLOR : GL_ONE_MINUS_SRC_ALPHA)};
    pglTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GLX_COMBINE4_NV);
    pglTexEnvf(GL_TEXTURE_ENV, GLX_COMBINE_RGB, GL_ADD);
    for (int i = 0; i < 4; ++i)
    {
        // The four source enums are consecutive, as are the four operand enums, so adding i
        // reaches each argument.
        pglTexEnvf(GL_TEXTURE_ENV, GLX_SOURCE0_RGB + i, static_cast<GLfloat>(Sources[i]));
        pglTexEnvf(GL_TEXTURE_ENV, GLX_OPERAND0_RGB + i, static_cast<GLfloat>(Operands[i]));
    }
}

// Maps a kind to its draw routine. The routines are plain functions without an object, which is
// why they reach the renderer through gRenderOGL. An unknown kind yields null, whereas kind 3
// yields a callable routine that draws nothing.
TfRenderRoutine CRender3DOpenGL::mfGetDrawFunc(int nKind)
{
    switch (nKind)
    {
    case 0:
    case 4:
        return &CRender3DOpenGL::mfRenderEffector;
    case 1:
        return &CRender3DOpenGL::mfRenderPortalEffector;
    case 2:
        return &CRender3DOpenGL::mfRenderCmdsEffector;
    case 3:
        return &fEmptyRoutine;
    case 5:
        return &CRender3DOpenGL::mfRenderAnimEffector;
    default:
        return nullptr;
    }
}

// Draws one layer of an ordinary batch. A second texture sends it to the two-unit path; otherwise
// stage 0 is drawn alone with the layer's state and the stage's colour operation.
void CRender3DOpenGL::mfRenderEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    CRender3DOpenGL& Rd = *gRenderOGL;
    if (fSkipLayer(pLayer))
        return;
    // Batches of a client effect are dropped once their object is marked finished.
    if (gRBCurEffector->mpClientEffect && gRBCurObject && gRBCurObject->mnFinished == 1)
        return;
    fPointColors();
    if (pLayer->mStages[1].mpTexture)
    {
        fDrawTwoUnits(Rd, pLayer, false);
        return;
    }
    fPointTexCoords();
    SEfTexture& Stage = pLayer->mStages[0];
    // Binding comes before the state change, so a layer whose texture cannot be bound leaves the
    // state and the environment as they were.
    if (!Stage.mfBindTexture(0, -1))
        return;
    Rd.mfState(pLayer->mnState);
    Rd.mfSetTexEnv(Stage.mnColorOp);
    fDrawBatch();
    GUARDED_END("CRender3DOpenGL::mfRenderEffector")
}

// Differs from mfRenderEffector in using mnPortalState, in skipping layers whose first stage is a
// lightmap, and in leaving the texture environment as it finds it.
void CRender3DOpenGL::mfRenderPortalEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    if (!pLayer->mnInUse || pLayer->mStages[0].mnLightmapStage)
        return;
    // The pointers are set here regardless of EF_BACKENDMARK.
    pglColorPointer(4, GL_UNSIGNED_BYTE, 0, gRBOutColors);
    pglTexCoordPointer(2, GL_FLOAT, 0, gRBOutTexCoords[0]);
    if (!pLayer->mStages[0].mfBindTexture(0, -1))
        return;
    gRenderOGL->mfState(pLayer->mnPortalState);
    fDrawBatch();
    GUARDED_END("CRender3DOpenGL::mfRenderPortalEffector")
}

// Draws the batch from its strip and fan commands instead of the triangle list. Without
// gRBExtIndices nothing is drawn; there is no fallback to the plain indices.
void CRender3DOpenGL::mfRenderCmdsEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    if (fSkipLayer(pLayer) || !gRBExtIndices)
        return;
    fPointColors();
    if (pLayer->mStages[1].mpTexture)
    {
        mfMTCmdsDrawMesh(pLayer);
        return;
    }
    fPointTexCoords();
    if (!pLayer->mStages[0].mfBindTexture(0, -1))
        return;
    gRenderOGL->mfState(pLayer->mnState);
    GL_DrawCommands(gRBExtIndices);
    GUARDED_END("CRender3DOpenGL::mfRenderCmdsEffector")
}

void CRender3DOpenGL::mfMTCmdsDrawMesh(SEfLayer* pLayer) { fDrawTwoUnits(*gRenderOGL, pLayer, true); }

void CRender3DOpenGL::mfRenderAnimEffector(SEfLayer* pLayer)
{
    GUARDED_BEGIN
    if (fSkipLayer(pLayer))
        return;
    pglColorPointer(4, GL_UNSIGNED_BYTE, 0, gRBOutColors);
    pglTexCoordPointer(2, GL_FLOAT, 0, gRBOutTexCoords[0]);
    if (pLayer->mnState & GS_ANIMFRAMES)
    {
        // Each texture of the layer's groups bound once, its runs drawn.
        RB_DrawAnimGroups(
            pLayer,
            [pLayer](STexPic* pTexture) {
                // mfBindTexture works on the stage, so each group's texture is stored there first.
                // The stage keeps the last one after the call.
                pLayer->mStages[0].mpTexture = pTexture;
                if (!pLayer->mStages[0].mfBindTexture(0, -1))
                    return false;
                gRenderOGL->mfState(pLayer->mnState);
                return true;
            },
            [](int nFirstIndex, int nIndices) { GL_DrawIndices(nIndices, &gRBIndices[nFirstIndex]); });
        return;
    }
    if (!pLayer->mStages[0].mfBindTexture(0, -1))
        return;
    // Without GS_ANIMFRAMES the whole batch is drawn once with the stage's own texture.
    gRenderOGL->mfState(pLayer->mnState);
    fDrawBatch();
    GUARDED_END("CRender3DOpenGL::mfRenderAnimEffector")
}
