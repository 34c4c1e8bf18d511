/*
 * Creates and releases the renderer's vertex buffer. Init needs the renderer's mDirect3D7 to exist
 * already. Exit may be called repeatedly, since it clears the pointer it tests.
 */
#include "RenderDll/Corvane_dll/D3DVertexBuffer.h"

#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DRelease.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

int SVertexBuffer::Init(CRender3DD3D* pRenderer)
{
    D3DVERTEXBUFFERDESC Desc = {};
    Desc.dwSize = sizeof(Desc);
    Desc.dwCaps = D3DVBCAPS_WRITEONLY;
    Desc.dwFVF = D3DFVF_LVERTEX;
    Desc.dwNumVertices = VB_NUM_VERTS;
    gLastResult = pRenderer->mDirect3D7->CreateVertexBuffer(&Desc, &VertexBuffer7, 0);
    if (FAILED(gLastResult))
    {
        // Cleared before the error exit, so that an Exit after the failure finds nothing to
        // release.
        VertexBuffer7 = nullptr;
        return pRenderer->mfError("CreateVertexBuffer", gLastResult);
    }
    VertPos = 0;
    return 1;
}

void SVertexBuffer::Exit()
{
    if (!VertexBuffer7)
        return;
    fGuardedRelease("VertexBuffer7->Unlock()", [this] { VertexBuffer7->Unlock(); });
    fGuardedRelease("VertexBuffer7->Release()", [this] { VertexBuffer7->Release(); });
    VertexBuffer7 = nullptr;
    Verts7 = nullptr;
    VertPos = 0;
}
