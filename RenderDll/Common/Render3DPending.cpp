// Base slots whose bodies belong to parts of the front end that are not in
// the build yet (fonts, render items, status pages, effector manager, model
// registry, flares). Each reports through the fatal service that it was
// reached and answers nothing. A part that brings the real body removes its
// functions from here; the file goes when it is empty.
#include "Core/HostTable.h"
#include "RenderDll/Common/Render3D.h"

namespace
{
void fNotBuilt(const char* szMethod)
{
    gHost.mConsole->mfFatal("%s: not in this build\n", szMethod);
}
}  // namespace

char** CRender3D::mfTextToLines(const char*, int, int*)
{
    fNotBuilt("CRender3D::mfTextToLines");
    return nullptr;
}

int CRender3D::mfPrintText(const char*, int, int)
{
    fNotBuilt("CRender3D::mfPrintText");
    return 0;
}

char** CRender3D::mfGetTextExtent(const char*, int, int*, int*)
{
    fNotBuilt("CRender3D::mfGetTextExtent");
    return nullptr;
}

int CRender3D::mfDrawChar(int, int, int, float*)
{
    fNotBuilt("CRender3D::mfDrawChar");
    return 0;
}

int CRender3D::mfSetFont(int)
{
    fNotBuilt("CRender3D::mfSetFont");
    return 0;
}

int CRender3D::mfGetFont()
{
    fNotBuilt("CRender3D::mfGetFont");
    return 0;
}

SFontInfo* CRender3D::mfGetFontInfo()
{
    fNotBuilt("CRender3D::mfGetFontInfo");
    return nullptr;
}

int CRender3D::mfGetCharSize(int, int*, int*)
{
    fNotBuilt("CRender3D::mfGetCharSize");
    return 0;
}

int CRender3D::mfGetCharWidth(int)
{
    fNotBuilt("CRender3D::mfGetCharWidth");
    return 0;
}

int CRender3D::mfGetCharHeight(int)
{
    fNotBuilt("CRender3D::mfGetCharHeight");
    return 0;
}

CModel* CRender3D::mfLoadModel(const char*, int)
{
    fNotBuilt("CRender3D::mfLoadModel");
    return nullptr;
}

void CRender3D::mfPrintRenderStatus(int) { fNotBuilt("CRender3D::mfPrintRenderStatus"); }

void CRender3D::mfPrintEchoReply(int) { fNotBuilt("CRender3D::mfPrintEchoReply"); }

int CRender3D::mfDrawPicByIndex(int, int, int, int, int, float*)
{
    fNotBuilt("CRender3D::mfDrawPicByIndex");
    return 0;
}

int CRender3D::mfDrawPicPartByIndex(int, int*, int*, float*)
{
    fNotBuilt("CRender3D::mfDrawPicPartByIndex");
    return 0;
}

void CRender3D::mfPrepareEffector(SEffector*) { fNotBuilt("CRender3D::mfPrepareEffector"); }

void CRender3D::mfClearRendItems() { fNotBuilt("CRender3D::mfClearRendItems"); }

void CRender3D::mfFlushRendItems(int) { fNotBuilt("CRender3D::mfFlushRendItems"); }

void CRender3D::mfClearPolys() { fNotBuilt("CRender3D::mfClearPolys"); }

int CRender3D::mfAddPolygon(int, int, float*)
{
    fNotBuilt("CRender3D::mfAddPolygon");
    return 0;
}

void* CRender3D::mfGetFlares()
{
    fNotBuilt("CRender3D::mfGetFlares");
    return nullptr;
}
