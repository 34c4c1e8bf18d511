// The debug overlays of a flushed batch: its triangles as white wireframe
// (r_ShowLines) and a line along each vertex normal (r_ShowNormals).
#include "Core/Guard.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Corvane_dll/D3DRenderFuncs.h"
#include "RenderDll/Corvane_dll/D3DTexPic.h"

namespace
{
// Wireframe, no depth test, no blending, no depth writes.
constexpr unsigned int OVERLAY_STATE = 0x11000;
constexpr DWORD OVERLAY_DRAW_FLAGS = D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT;
constexpr D3DCOLOR OVERLAY_COLOR = 0xFFFFFFFF;
// Two line ends a vertex: the normals of the first 2048 vertices.
constexpr int MAX_NORMAL_LINE_VERTS = 4096;

D3DLVERTEX gNormalLines[MAX_NORMAL_LINE_VERTS];

void fSetLineEnd(D3DLVERTEX& V, float x, float y, float z)
{
    V = D3DLVERTEX{};
    V.x = x;
    V.y = y;
    V.z = z;
    V.color = OVERLAY_COLOR;
}
}  // namespace

void CRender3DD3D::mfBindOverlayState()
{
    if (mpWhiteTexture)
        mfBindTexture(fD3DTex(mpWhiteTexture)->mnBind, 0);
    mfState(OVERLAY_STATE);
}

void CRender3DD3D::mfShowLines()
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7)
        return;
    mfBindOverlayState();
    const char* szMessage = "CRender3DD3D::mfShowLines: DrawIndexedPrimitiveStrided error";
    if (gRBExtIndices)
        fRBDrawCommands(RB_FVF_ONE_TEX, szMessage);
    else
        fRBDrawTriangles(RB_FVF_ONE_TEX, szMessage);
    GUARDED_END("CRender3DD3D::mfShowLines")
}

void CRender3DD3D::mfShowNormals()
{
    GUARDED_BEGIN
    if (!mDirect3DDevice7)
        return;
    mfBindOverlayState();
    const float fLength = r_NormalsLength.mfValue;
    int n = 0;
    for (int i = 0; i < gRBNumVerts && n + 2 <= MAX_NORMAL_LINE_VERTS; ++i)
    {
        const float* p = gRBVerts[i].mXYZ;
        const float* pNormal = gRBNormals[i].mXYZ;
        fSetLineEnd(gNormalLines[n++], p[0], p[1], p[2]);
        fSetLineEnd(gNormalLines[n++], p[0] + pNormal[0] * fLength, p[1] + pNormal[1] * fLength,
                    p[2] + pNormal[2] * fLength);
    }
    if (n)
        mfDrawPrimitive(D3DPT_LINELIST, D3DFVF_LVERTEX, gNormalLines, n, OVERLAY_DRAW_FLAGS);
    GUARDED_END("CRender3DD3D::mfShowNormals")
}
