// The renderer's small dynamic vertex buffer: 256 untransformed lit
// vertices, made with the device and released with it.
#pragma once

#include <windows.h>
#include <ddraw.h>
#include <d3d.h>

class CRender3DD3D;

constexpr int VB_NUM_VERTS = 256;

struct SVertexBuffer
{
    void* Verts7;                          // vertices of the current lock
    IDirect3DVertexBuffer7* VertexBuffer7;  // null when released
    int VertPos;                           // next free vertex

    // 1, or 0 after the driver's error exit reported the failure.
    int Init(CRender3DD3D* pRenderer);
    void Exit();
};
