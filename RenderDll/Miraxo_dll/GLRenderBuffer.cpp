// Slot 77: the flush of one render-buffer batch through the working layers
// of its effector, the submission of indexed triangles by gl_Primitives,
// the cached face culling and the two debug overlays.
#include <cstdint>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Miraxo_dll/GLProcs.h"
#include "RenderDll/Miraxo_dll/GLRender.h"
#include "RenderDll/Miraxo_dll/GLTex.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

int gCurCullMode = ECULL_Back;

namespace
{
constexpr unsigned int STATE_OVERLAY = 0x11000;

// Falls back to an empty string because the handler in mfRB_End may run while no effector is
// current.
const char* fEffectorName() { return gRBCurEffector ? gRBCurEffector->mszName : ""; }

// pglArrayElement is a variable with the APIENTRY calling convention; this wrapper gives
// GL_DrawStrips a plain function to call and reads the pointer at each call.
void fArrayElement(int n) { pglArrayElement(n); }

// Points the vertex array at the buffer and locks the batch's vertices
// when compiled arrays are in use.
void fPointVertices()
{
    pglVertexPointer(3, GL_FLOAT, sizeof(SRBVertex), gRBVerts);
    // Without the extension the pointer is null and the arrays are simply used unlocked. Once
    // locked, the positions must stay unchanged until fUnlockVertices.
    if (pglLockArraysEXT)
        pglLockArraysEXT(0, gRBNumVerts);
}

void fUnlockVertices()
{
    if (pglUnlockArraysEXT)
        pglUnlockArraysEXT();
}

void fOverlayState(CRender3DOpenGL& Renderer)
{
    // A white texture keeps the texture of the last layer from tinting the overlay.
    if (Renderer.mpWhiteTexture)
        GL_Bind(fGLTex(Renderer.mpWhiteTexture)->mnBind);
    pglColor3f(1, 1, 1);
    Renderer.mfState(STATE_OVERLAY);
}
}  // namespace

void GL_SetCullMode(int nMode)
{
    // Repeated modes cost no GL calls. This holds only while culling is changed through this
    // function, since a direct GL call would leave gCurCullMode out of step.
    if (nMode == gCurCullMode)
        return;
    gCurCullMode = nMode;
    if (nMode == ECULL_None)
    {
        pglDisable(GL_CULL_FACE);
        return;
    }
    pglEnable(GL_CULL_FACE);
    // A mirror view reverses the winding on screen, so the side flips. Back in a normal view gives
    // true != false, hence GL_BACK; Back in a mirror view gives true != true, hence GL_FRONT.
    const bool bBackFaces = (nMode == ECULL_Back) != (gCurView.mbMirror != 0);
    pglCullFace(bBackFaces ? GL_BACK : GL_FRONT);
}

void GL_EmitRBVertex(int n)
{
    pglColor4ubv(gRBOutColors[n].mC);
    if (gRenderOGL && gRenderOGL->mnCurUnit == 1 && pglMultiTexCoord2fARB)
    {
        pglMultiTexCoord2fARB(GLX_TEXTURE0, gRBOutTexCoords[0][n].mfS, gRBOutTexCoords[0][n].mfT);
        pglMultiTexCoord2fARB(GLX_TEXTURE1, gRBOutTexCoords[1][n].mfS, gRBOutTexCoords[1][n].mfT);
    }
    else
        pglTexCoord2fv(&gRBOutTexCoords[0][n].mfS);
    // The position goes last because glVertex completes the vertex with whatever colour and
    // texture coordinates are current at that moment.
    pglVertex3fv(gRBVerts[n].mXYZ);
}

// Joins neighbouring triangles greedily: a triangle that shares the expected edge with the one
// before it adds one vertex, any other starts a new strip. The list 0 1 2, 2 1 3, 2 3 4 becomes
// the single strip 0 1 2 3 4, five vertices instead of nine.
void GL_DrawStrips(int nCount, const uint16_t* pIndices, void (*pfEmit)(int))
{
    if (nCount < 3)
        return;
    pglBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k < 3; ++k)
        pfEmit(pIndices[k]);
    bool bOdd = false;
    // The number of triangles after the first: 9 indices give 8 / 3 = 2. nCount must be a multiple
    // of three, as each step reads three whole indices.
    const int nFollowing = (nCount - 1) / 3;
    for (int t = 1; t <= nFollowing; ++t)
    {
        const uint16_t* p = pIndices + 3 * (t - 1);
        const uint16_t* q = p + 3;
        // Strips alternate their winding, so the shared edge sits in different corners on odd and
        // even steps. After 0 1 2 the next triangle must begin 2 1; after 2 1 3 it must begin 2 3.
        const bool bContinues = bOdd ? (q[0] == p[0] && q[1] == p[2]) : (q[0] == p[2] && q[1] == p[1]);
        if (bContinues)
        {
            pfEmit(q[2]);
            bOdd = !bOdd;
            continue;
        }
        pglEnd();
        pglBegin(GL_TRIANGLE_STRIP);
        for (int k = 0; k < 3; ++k)
            pfEmit(q[k]);
        // A fresh strip starts with even winding again.
        bOdd = false;
    }
    pglEnd();
}

void GL_DrawIndices(int nCount, const uint16_t* pIndices)
{
    switch (gl_Primitives.mnValue)
    {
    // Mode 0 chooses by itself: one glDrawElements call when compiled arrays are available, strips
    // otherwise. Values outside 0 to 3 draw nothing.
    case 0:
        if (pglLockArraysEXT)
            pglDrawElements(GL_TRIANGLES, nCount, GL_UNSIGNED_SHORT, pIndices);
        else
            GL_DrawStrips(nCount, pIndices, fArrayElement);
        break;
    case 1:
        GL_DrawStrips(nCount, pIndices, fArrayElement);
        break;
    case 2:
        pglDrawElements(GL_TRIANGLES, nCount, GL_UNSIGNED_SHORT, pIndices);
        break;
    case 3:
        // This mode reads the render buffer directly and so does not depend on the client array
        // pointers.
        GL_DrawStrips(nCount, pIndices, GL_EmitRBVertex);
        break;
    default:
        break;
    }
}

void GL_DrawCommands(const uint16_t* pCommands)
{
    const int16_t* p = reinterpret_cast<const int16_t*>(pCommands);
    // No length is passed, so the terminating 0 is essential. For 4, 0 1 2 3, -3, 4 5 6, 0 the
    // loop draws a strip of four indices, then a fan of three, then stops.
    for (int n = *p++; n; n = *p++)
    {
        const GLenum nMode = n > 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLE_FAN;
        const int nIndices = n > 0 ? n : -n;
        pglDrawElements(nMode, nIndices, GL_UNSIGNED_SHORT, p);
        p += nIndices;
    }
}

void CRender3DOpenGL::mfShowLines()
{
    fOverlayState(*this);
    // With the colour array off, the vertices take the constant white set by fOverlayState.
    pglDisableClientState(GL_COLOR_ARRAY);
    pglDisableClientState(GL_TEXTURE_COORD_ARRAY);
    fPointVertices();
    if (gRBExtIndices)
        GL_DrawCommands(gRBExtIndices);
    else
        GL_DrawIndices(gRBNumIndices, gRBIndices);
    fUnlockVertices();
}

void CRender3DOpenGL::mfShowNormals()
{
    fOverlayState(*this);
    const float fLength = r_NormalsLength.mfValue;
    pglBegin(GL_LINES);
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        const float* pPos = gRBVerts[i].mXYZ;
        const float* pNormal = gRBNormals[i].mXYZ;
        pglVertex3fv(pPos);
        pglVertex3f(pPos[0] + pNormal[0] * fLength, pPos[1] + pNormal[1] * fLength, pPos[2] + pNormal[2] * fLength);
    }
    pglEnd();
}

// Flushes the open batch: finishes the vertex data, sets up arrays, offset and culling, draws the
// layers and then the overlays. The draw routines rely on the array setup and on the
// EF_BACKENDMARK flag decided here.
void CRender3DOpenGL::mfRB_End()
{
    try
    {
        SEffector* pEf = gRBCurEffector;
        // A batch without indices, or a fog-only effector without a fog volume, leaves before the
        // counters and any GL state are touched.
        if (!pEf || !gRBNumIndices || ((pEf->mnFlags & EF_FOGONLY) && !gRBFogNum))
            return;
        RB_CheckEndMarks("CRender3DOpenGL");

        ++mnRendEffectors;
        mnRendVerts += gRBNumVerts;
        mnRendIndices += gRBNumIndices;
        // Counts the indices once per layer: 300 indices in 2 layers add 600.
        mnRendIndicesByPass += gRBNumIndices * gRBNumLayers;

        // Both evaluations come before fPointVertices, so any change they make to the positions is
        // in place when the array is locked.
        mfRB_EvalDeforms();
        mfRB_EvalFog();
        mfLogPrintf(" RendEffector '%s', ID: %d, LM: %d, Obj: 0x%x, Fog: %d (%d verts, %d inds)\n", pEf->mszName,
                    pEf->mnId, pEf->mnLightmapIndex,
                    static_cast<unsigned>(reinterpret_cast<uintptr_t>(gRBCurObject)), gRBFogNum, gRBNumVerts,
                    gRBNumIndices);

        const bool bOffset = (pEf->mnFlags & EF_POLYGONOFFSET) != 0;
        if (bOffset)
        {
            pglEnable(GL_POLYGON_OFFSET_FILL);
            pglPolygonOffset(gl_OffsetFactor.mfValue, gl_OffsetUnits.mfValue);
        }
        if (gRBNumLayers <= 1 && !(pEf->mnFlags & EF_MERGED))
        {
            // With a single layer the colour and coordinate pointers are set once, before the
            // lock, and the mark tells the draw routines not to set them again.
            pEf->mnFlags |= EF_BACKENDMARK;
            pglEnableClientState(GL_COLOR_ARRAY);
            pglEnableClientState(GL_TEXTURE_COORD_ARRAY);
            pglColorPointer(4, GL_UNSIGNED_BYTE, 0, gRBOutColors);
            pglTexCoordPointer(2, GL_FLOAT, 0, gRBOutTexCoords[0]);
        }
        else
        {
            // With several layers each one supplies its own colours and coordinates. Both arrays
            // are off while the lock is taken, so that it covers only the positions, and are
            // enabled again afterwards.
            pEf->mnFlags &= ~EF_BACKENDMARK;
            pglDisableClientState(GL_COLOR_ARRAY);
            pglDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
        fPointVertices();
        GL_SetCullMode(pEf->mnCull);
        if (!(pEf->mnFlags & EF_BACKENDMARK))
        {
            pglEnableClientState(GL_COLOR_ARRAY);
            pglEnableClientState(GL_TEXTURE_COORD_ARRAY);
        }

        RB_DrawLayers(*this, pEf, [] { return true; });
        if (gRBLightMask)
            mfRB_DynLM();

        // The unlock must precede the overlays, since mfShowLines locks the vertices again and the
        // extension does not allow nested locks.
        fUnlockVertices();
        pglDisableClientState(GL_COLOR_ARRAY);
        pglDisableClientState(GL_TEXTURE_COORD_ARRAY);
        if (r_ShowLines.mnValue)
            mfShowLines();
        if (r_ShowNormals.mnValue)
            mfShowNormals();
        if (bOffset)
            pglDisable(GL_POLYGON_OFFSET_FILL);
    }
    catch (const char*)
    {
        throw;
    }
    catch (...)
    {
        fGuardTrace("CRender3DOpenGL::mfRB_End");
        gHost.mConsole->mfTrace("(Effector: '%s')", fEffectorName());
        throw;
    }
}
