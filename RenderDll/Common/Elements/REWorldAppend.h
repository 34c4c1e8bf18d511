// Vertex copies of the world-surface elements into the render buffer. The
// components copied follow the current effector's vertex-format bits; each
// of the eight combinations has its own loop.
#pragma once

#include "RenderDll/Common/Elements/REWorld.h"

enum
{
    EVB_LIGHTMAP = 0x1,  // lightmap s, t to gRBTexCoords1
    EVB_EDGE = 0x2,      // edge mark to the vertex's fourth word
    EVB_NORMALS = 0x4,   // normal to gRBNormals
};

// The current effector's vertex-format bits; below 4, r_ShowNormals adds
// the normals.
int RB_VertexFormat();

// Writes the n vertices at gRBVerts[nAt...] in the format nFormat.
void RB_CopyWorldVerts(int nFormat, const SWorldVertex* pVerts, int n, int nAt);
// Writes the vertices pRow[pColumns[0..n-1]] at gRBVerts[nAt...]; the edge
// mark written is 0.
void RB_CopyPatchVerts(int nFormat, const SPatchControl* pRow, const int* pColumns, int n,
                       int nAt);

// Appends nIndices indices offset by gRBNumVerts and advances gRBNumIndices.
void RB_AppendOffsetIndices(const int32_t* pIndices, int nIndices);

// Appends a surface's n vertices and its nIndices indices as one piece:
// indices offset by gRBNumVerts, vertices in the current format, custom
// normals and sequence frames stepped, gRBNumVerts advanced.
void RB_AppendWorldSurface(const SWorldVertex* pVerts, int n, const int32_t* pIndices, int nIndices);
