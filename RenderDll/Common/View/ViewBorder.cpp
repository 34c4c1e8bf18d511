// The border tiled around a view narrower than the screen.
#include "Core/Guard.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"

void CRender3D::mfDrawViewBorder()
{
    GUARDED_BEGIN
    const int nX = gViewDef.mnX;
    if (nX == 0)
        return;
    const int nY = gViewDef.mnY;
    const int nRight = nX + gViewDef.mnWidth;
    const int nBottom = nY + gViewDef.mnHeight;
    const int nPic = mfFindPic(r_BorderTexture.mszValue, 0);
    float Color[4] = {252.0f / 255.0f, 252.0f / 255.0f, 252.0f / 255.0f, 1.0f};
    // Source rectangles equal their destinations: the picture tiles in
    // screen pixels.
    int Pieces[4][4] = {
        {0, 0, nX, mnScreenHeight},
        {nRight, 0, mnScreenWidth - nRight, mnScreenHeight},
        {nX, 0, gViewDef.mnWidth, nY},
        {nX, nBottom, gViewDef.mnWidth, mnScreenHeight - nBottom},
    };
    for (int* pRect : Pieces)
    {
        int Source[4] = {pRect[0], pRect[1], pRect[2], pRect[3]};
        mfDrawPartialPicForTexNum(nPic, pRect, Source, Color, 0);
    }
    GUARDED_END("CRender3D::mfDrawViewBorder")
}
