// The render status pages (slot 23) and the echo reply (slot 24), printed
// through the renderer's text output upwards from the bottom of the screen.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REClientPoly.h"
#include "RenderDll/Common/Elements/REParticleSpray.h"
#include "RenderDll/Common/Elements/REPolyBlend.h"
#include "RenderDll/Common/Elements/REWorld.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

namespace
{
constexpr int STATUS_LINE = 256;
constexpr int STATUS_X = 4;
constexpr int LINE_HEIGHT = 8;
constexpr int FRAME_MEASURES = 10;

// The host's page selector, found once.
SConsoleVar* gStatusVar = nullptr;
// Frame time over the last ten calls.
int gStatusCountdown = 1;
// -1.0 marks that no time stamp has been taken yet, so the first one only sets the starting point.
double gStatusLastTime = -1.0;
double gStatusFrameTime = 0.0;

void fStatusLine(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));

// Text beyond 255 characters is cut to fit the buffer. The column is set again for each line
// because the text position is shared through the host table, so a line starts at the left margin
// wherever the last output ended.
void fStatusLine(const char* szFormat, ...)
{
    char szLine[STATUS_LINE];
    va_list Args;
    va_start(Args, szFormat);
    vsnprintf(szLine, sizeof(szLine), szFormat, Args);
    va_end(Args);
    *gHost.mpTextX = STATUS_X;
    gRenderer->mfPrintText(szLine, 3, 1);
}

// Must run once per frame, since it counts calls rather than time. The second call takes the first
// stamp and the twelfth gives the first figure; after that the figure is renewed every tenth call.
// Ten calls spanning 0.2 seconds give 0.02, shown as 50 fps.
void fMeasureFrameTime()
{
    if (gStatusCountdown <= 0)
    {
        const double fNow = double(fReadTimeStamp()) * gHost.mSecondsPerTick;
        // An unchanged clock keeps the previous figure; storing zero would make the page vanish.
        if (gStatusLastTime != -1.0 && gStatusLastTime != fNow)
            gStatusFrameTime = (fNow - gStatusLastTime) / FRAME_MEASURES;
        gStatusLastTime = fNow;
        gStatusCountdown = FRAME_MEASURES;
    }
    --gStatusCountdown;
}

typedef void (*TfStatusPage)();

// The element pages by the selector's value.
struct SStatusPage
{
    int mnPage;
    TfStatusPage mpfPrint;
};

const SStatusPage kElementPages[] = {
    {2, CREPoly::mfPrintStatus},
    {3, CRECurve::mfPrintStatus},
    {4, CRModelMotion::mfPrintStatus},
    {5, CREClientPoly::mfPrintStatus},
    {6, CREPolyBlend::mfPrintStatus},
    {7, CREParticleSpray::mfPrintStatus},
    {8, CRETriMesh::mfPrintStatus},
};

void fPrintGeneralPage(const CRender3D& Renderer)
{
    fStatusLine("Render Elements: %i\n", Renderer.mnRendElements);
    fStatusLine("Render Effectors: %i\n", Renderer.mnRendEffectors);
    fStatusLine("Render vertexes: %i\n", Renderer.mnRendVerts);
    fStatusLine("Render indices: %i\n", Renderer.mnRendIndices);
    fStatusLine("Render indices by pass: %i\n", Renderer.mnRendIndicesByPass);
    const int nArea = Renderer.mnScreenWidth * Renderer.mnScreenHeight;
    if (r_MeasureOverdraw.mnValue && nArea > 0)
        fStatusLine("Overdraw: %.2f\n", Renderer.mOverdrawSum / float(nArea));
    fStatusLine("\nGeneral status info:\n");
}
}  // namespace

void CRender3D::mfPrintRenderStatus(int)
{
    GUARDED_BEGIN
    if (!gStatusVar && gHost.mpfFindVar)
        gStatusVar = gHost.mpfFindVar("scr_printrenderstatus");
    // A failed lookup leaves the pointer null, so the next call tries again.
    if (!gStatusVar)
        return;
    fMeasureFrameTime();
    // Zero means no figure exists yet. The test stands after the measuring call, which must run
    // even while nothing is printed, and it keeps the division below from dividing by zero.
    if (gStatusFrameTime == 0.0)
        return;
    mfSetFont(0);
    *gHost.mpTextX = STATUS_X;
    *gHost.mpTextY = mnScreenHeight - LINE_HEIGHT;
    fStatusLine("Game fps: %f\n", 1.0 / gStatusFrameTime);
    mfSetFont(0);

    // A value with no entry in the table, such as 0, 1 or 9, leaves this null and selects the
    // general page.
    const SStatusPage* pPage = nullptr;
    for (const SStatusPage& Page : kElementPages)
        if (Page.mnPage == gStatusVar->mnValue)
            pPage = &Page;
    if (pPage)
        pPage->mpfPrint();
    else
        fPrintGeneralPage(*this);

    // Both the host's pointer and what it points to may be null.
    const SHostHit* pHit = gHost.mppHit ? *gHost.mppHit : nullptr;
    if (pHit && pHit->mpEffector)
    {
        const SHostMaterial* pMaterial = pHit->mpEffector->mpMaterial;
        if (pMaterial)
            fStatusLine("Hit Effector: %s,     Material: %s\n\n", pHit->mszEffectorName, pMaterial->mszName);
        else
            fStatusLine("Hit Effector: %s,     Material: NULL\n\n", pHit->mszEffectorName);
    }
    if (gWorldModel)
    {
        // The number printed is the index of the leaf holding the view origin, taken as the
        // distance from the start of the leaf array.
        const SWorldLeaf* pLeaf = gWorldModel->mfPointInLeaf(gCurView.mOrigin);
        if (pLeaf)
            fStatusLine("Leaf Occlude: %d\n", int(pLeaf - gWorldModel->mLeafs.mpData));
    }
    GUARDED_END("CRender3D::mfPrintRenderStatus")
}

void CRender3D::mfPrintEchoReply(int nValue)
{
    GUARDED_BEGIN
    mfSetFont(0);
    char szText[STATUS_LINE];
    // Negative values print as 0. The line height also serves as the character width for right
    // alignment: a value of 42 makes 16 characters, so on a 640 wide screen the text starts at
    // 512.
    snprintf(szText, sizeof(szText), "echo reply: %lu  ", static_cast<unsigned long>(nValue < 0 ? 0 : nValue));
    *gHost.mpTextY = mnScreenHeight - LINE_HEIGHT;
    *gHost.mpTextX = mnScreenWidth - LINE_HEIGHT * int(strlen(szText));
    mfPrintText(szText, 3, 1);
    GUARDED_END("CRender3D::mfPrintEchoReply")
}
