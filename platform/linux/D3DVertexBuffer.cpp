// IDirect3DVertexBuffer7 of the stand-in, with the transform of ProcessVertices.
#include <cstdlib>
#include <cstring>

#include "DDrawObjects.h"
#include "StandinFaults.h"

// Keeps vertices in a zero-filled block sized from the vertex format, lends that block out to one
// lock holder at a time, and turns object-space vertices of another buffer into screen-space
// vertices in this one. The stride computed from the FVF at construction governs the allocation,
// the size that Lock reports and the addressing in ProcessVertices. ProcessVertices refuses to run
// while either buffer is locked, so a caller locks and fills the source, unlocks it, then
// transforms. The buffer holds a reference on its Direct3D object from construction to
// destruction.
CD3DVertexBuffer::CD3DVertexBuffer(CDirect3D* pDirect3D, const D3DVERTEXBUFFERDESC& Desc)
    : CStandinObject("IDirect3DVertexBuffer7", static_cast<IDirect3DVertexBuffer7*>(this)),
      mpDirect3D(pDirect3D),
      mDesc(Desc),
      mnStride(fStandinFVFSize(Desc.dwFVF))
{
    mpDirect3D->mfAddRef();
    mpMemory = static_cast<BYTE*>(std::calloc(mnStride * mDesc.dwNumVertices, 1));
}

CD3DVertexBuffer::~CD3DVertexBuffer()
{
    std::free(mpMemory);
    mpDirect3D->mfRelease();
}

HRESULT CD3DVertexBuffer::QueryInterface(REFIID riid, void** ppvObject)
{
    STANDIN_CALL("IDirect3DVertexBuffer7::QueryInterface");
    if (!ppvObject)
        return DDERR_INVALIDPARAMS;
    *ppvObject = nullptr;
    if (riid != IID_IDirect3DVertexBuffer7 && riid != IID_IUnknown)
        return E_NOINTERFACE;
    mfAddRef();
    *ppvObject = static_cast<IDirect3DVertexBuffer7*>(this);
    return D3D_OK;
}

HRESULT CD3DVertexBuffer::Lock(DWORD, LPVOID* ppData, LPDWORD pnSize)
{
    STANDIN_CALL("IDirect3DVertexBuffer7::Lock");
    if (!ppData)
        return DDERR_INVALIDPARAMS;
    // Locks do not nest: a second Lock fails until Unlock clears the flag, and an Unlock without a
    // Lock fails too.
    if (mbLocked)
        return D3DERR_VERTEXBUFFERLOCKED;
    mbLocked = true;
    *ppData = mpMemory;
    if (pnSize)
        *pnSize = mnStride * mDesc.dwNumVertices;
    return D3D_OK;
}

HRESULT CD3DVertexBuffer::Unlock()
{
    STANDIN_CALL("IDirect3DVertexBuffer7::Unlock");
    if (!mbLocked)
        return D3DERR_VERTEXBUFFERUNLOCKFAILED;
    mbLocked = false;
    return D3D_OK;
}

HRESULT CD3DVertexBuffer::ProcessVertices(DWORD nOperations, DWORD nDestIndex, DWORD nCount,
                                          LPDIRECT3DVERTEXBUFFER7 pSource, DWORD nSourceIndex,
                                          LPDIRECT3DDEVICE7 pDevice, DWORD nFlags)
{
    STANDIN_CALL("IDirect3DVertexBuffer7::ProcessVertices");
    // Both interfaces must resolve to this implementation's own classes, because the code below
    // reads their internal state and not just their COM methods.
    CD3DVertexBuffer* pFrom = CStandinObject::mfFindAs<CD3DVertexBuffer>(pSource);
    CD3DDevice* pOn = CStandinObject::mfFindAs<CD3DDevice>(pDevice);
    if (!pFrom || !pOn || !(nOperations & D3DVOP_TRANSFORM))
        return DDERR_INVALIDPARAMS;
    // The loop reads 12 position bytes and writes 16, so the source must be plain XYZ and the
    // destination XYZRHW. Formats with blend weights are refused.
    if ((mDesc.dwFVF & D3DFVF_POSITION_MASK) != D3DFVF_XYZRHW ||
        (pFrom->mDesc.dwFVF & D3DFVF_POSITION_MASK) != D3DFVF_XYZ)
        return DDERR_INVALIDPARAMS;
    // Each start is checked before it is subtracted, so the unsigned difference cannot wrap, and
    // no start + count is formed that could overflow. With 100 vertices and start 90, a count of
    // 10 passes and 11 fails.
    if (nDestIndex > mDesc.dwNumVertices || nCount > mDesc.dwNumVertices - nDestIndex ||
        nSourceIndex > pFrom->mDesc.dwNumVertices || nCount > pFrom->mDesc.dwNumVertices - nSourceIndex)
        return DDERR_INVALIDPARAMS;
    if (mbLocked || pFrom->mbLocked)
        return D3DERR_VERTEXBUFFERLOCKED;

    // Vertices are row vectors, so the matrices are joined in the order world, view, projection.
    // This is done once per call, not once per vertex.
    D3DMATRIX Combined = fStandinMultiply(
        fStandinMultiply(pOn->mfTransform(D3DTRANSFORMSTATE_WORLD), pOn->mfTransform(D3DTRANSFORMSTATE_VIEW)),
        pOn->mfTransform(D3DTRANSFORMSTATE_PROJECTION));
    const D3DVIEWPORT7& View = pOn->mfViewport();
    // The data after the position is copied when the strides differ only by the fourth position
    // float. A source of 12 + 4 + 8 = 24 bytes fits a destination of 16 + 4 + 8 = 28. Otherwise
    // those destination bytes keep their old content.
    bool bCopyRest = !(nFlags & D3DPV_DONOTCOPYDATA) && mnStride == pFrom->mnStride - 12 + 16;
    for (DWORD i = 0; i < nCount; ++i)
    {
        const BYTE* pIn = pFrom->mpMemory + (nSourceIndex + i) * pFrom->mnStride;
        BYTE* pOut = mpMemory + (nDestIndex + i) * mnStride;
        float p[3];
        std::memcpy(p, pIn, sizeof(p));
        float c[4];
        // The input w counts as 1, which is why the fourth matrix row is added unscaled.
        for (int j = 0; j < 4; ++j)
            c[j] = p[0] * Combined.m[0][j] + p[1] * Combined.m[1][j] + p[2] * Combined.m[2][j] + Combined.m[3][j];
        DWORD nCodes = 0;
        // Clipping is tested before the divide, against -w to w for x and y and 0 to w for z. The
        // codes only feed the clip status; a vertex outside is still written.
        if (nOperations & D3DVOP_CLIP)
        {
            nCodes |= c[0] < -c[3] ? D3DCLIP_LEFT : 0;
            nCodes |= c[0] > c[3] ? D3DCLIP_RIGHT : 0;
            nCodes |= c[1] > c[3] ? D3DCLIP_TOP : 0;
            nCodes |= c[1] < -c[3] ? D3DCLIP_BOTTOM : 0;
            nCodes |= c[2] < 0.0f ? D3DCLIP_FRONT : 0;
            nCodes |= c[2] > c[3] ? D3DCLIP_BACK : 0;
        }
        // A w of zero gives a reciprocal of 0 instead of a division by zero, which puts the vertex
        // at the centre of the viewport.
        float fRhw = c[3] != 0.0f ? 1.0f / c[3] : 0.0f;
        // Maps -1..1 to the viewport, with y flipped because screen rows grow downwards. In a 640
        // x 480 viewport at the origin, x/w = 0.5 gives 1.5 * 0.5 * 640 = 480 and y/w = 0.5 gives
        // 0.5 * 0.5 * 480 = 120.
        float s[4] = {View.dwX + (1.0f + c[0] * fRhw) * 0.5f * View.dwWidth,
                      View.dwY + (1.0f - c[1] * fRhw) * 0.5f * View.dwHeight,
                      View.dvMinZ + c[2] * fRhw * (View.dvMaxZ - View.dvMinZ), fRhw};
        std::memcpy(pOut, s, sizeof(s));
        if (bCopyRest)
            std::memcpy(pOut + 16, pIn + 12, mnStride - 16);
        if (nOperations & D3DVOP_EXTENTS)
            pOn->mfAddToClipStatus(s[0], s[1], s[2], nCodes);
    }
    return D3D_OK;
}

HRESULT CD3DVertexBuffer::GetVertexBufferDesc(LPD3DVERTEXBUFFERDESC pDesc)
{
    STANDIN_CALL("IDirect3DVertexBuffer7::GetVertexBufferDesc");
    if (!pDesc)
        return DDERR_INVALIDPARAMS;
    *pDesc = mDesc;
    return D3D_OK;
}

HRESULT CD3DVertexBuffer::Optimize(LPDIRECT3DDEVICE7, DWORD)
{
    STANDIN_CALL("IDirect3DVertexBuffer7::Optimize");
    return D3D_OK;
}

HRESULT CD3DVertexBuffer::ProcessVerticesStrided(DWORD, DWORD, DWORD, LPD3DDRAWPRIMITIVESTRIDEDDATA, DWORD,
                                                 LPDIRECT3DDEVICE7, DWORD)
{
    STANDIN_CALL("IDirect3DVertexBuffer7::ProcessVerticesStrided");
    return DDERR_UNSUPPORTED;
}
