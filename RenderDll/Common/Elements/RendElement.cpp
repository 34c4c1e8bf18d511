/*
 * Supplies the default behaviour of a render element and two helpers shared by the element
 * classes. By default an element draws nothing, is never culled or reported invisible, spawns
 * nothing and stays alive, so a class overrides only what it needs. RB_StepSequenceFrames changes
 * the textures of the current layers in place, so it has to run before those textures are used for
 * drawing.
 */
#include "RenderDll/Common/Elements/RendElement.h"

#include <cmath>
#include <cstdio>

#include "Core/HostTable.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"

CRendElement* CRendElement::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

int CRendElement::mfDraw() { return 0; }

int CRendElement::mfCheckVisible(CCObject*, SEffector*) { return 0; }

int CRendElement::mfCull(int) { return 0; }

CRendElement* CRendElement::mfSpawn(SEffector*, SWorldSurface*, const SWorldFileSurface*)
{
    return nullptr;
}

void CRendElement::mfMarkLights(SWorldSurface*, uint32_t) {}

CRendElement* CRendElement::mfCopy()
{
    CRendElement* pCopy = new CRendElement();
    if (pCopy)
    {
        pCopy->mnType = mnType;
        pCopy->mnFlags = mnFlags;
        pCopy->mbDynLights = mbDynLights;
    }
    return pCopy;
}

// The default is the plane z = 0 facing up the z axis.
SPlane* CRendElement::mfGetPlane(SPlane* pOut)
{
    pOut->mNormal.mfSet(0.0f, 0.0f, 1.0f);
    pOut->mfDist = 0.0f;
    pOut->mnType = 0;
    pOut->mnSignBits = 0;
    return pOut;
}

int CRendElement::mfIsAlive(SEffector*, CCObject*, float) { return 1; }

void RB_StepSequenceFrames()
{
    if (!gRBLayerArray)
        return;
    for (int nLayer = 0; nLayer < MAX_EF_LAYERS; ++nLayer)
    {
        SEfLayer& Layer = gRBLayerArray[nLayer];
        // Layers in use are packed at the front, so the first unused one ends the walk.
        if (!Layer.mnInUse)
            break;
        for (SEfTexture& Stage : Layer.mStages)
        {
            if (!Stage.mpTexture && !Stage.mpFirstFrame)
                break;
            if (!Stage.mfIsAnimated())
                continue;
            // At time 2.5 with 0.5 per frame and 4 frames, 5 steps have passed and frame 1 is
            // shown. The wrap is done in double, so only the small remainder is converted to int.
            const double fSteps = std::trunc(double(gTime) / Stage.mfFrameTime);
            const int nFrame = int(std::fmod(fSteps, Stage.mnFrameCount));
            if (STexPic* pFrame = Stage.mfFrameAt(nFrame))
                Stage.mpTexture = pFrame;
        }
    }
}

void fPrintStatusLines(const SStatusLine* pLines, int nLines)
{
    char szLine[128];
    for (int i = 0; i < nLines; ++i)
    {
        // Text longer than 127 characters is cut off.
        snprintf(szLine, sizeof(szLine), pLines[i].mszFormat, pLines[i].mnValue);
        *gHost.mpTextX = 4;
        gRenderer->mfPrintText(szLine, 3, 1);
    }
}
