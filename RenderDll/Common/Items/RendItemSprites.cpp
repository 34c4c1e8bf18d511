/*
 * Turns the current view's sprite list into quads that follow the view's axes and passes them to
 * gRenderer->mfAddPolygon. For each sprite, mfAddSprites takes right and up vectors from gCurView,
 * rolls them by the sprite's angle and scales them by its size. A plain sprite then becomes one
 * quad around its origin, while a beam becomes two crossed strips from origin to end plus a cap at
 * the origin. gCurView and gViewDef must therefore describe the view being drawn before the call.
 */
#include <cmath>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Geometry/MathLib.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
constexpr int SPRITE_QUAD = 4;
// Position takes words 0 to 2, the packed colour word 3 and the texture coordinates words 4 and 5.
constexpr int WORDS_PER_VERT = 6;

struct SSpriteQuad
{
    float mWords[SPRITE_QUAD * WORDS_PER_VERT];
    int mnVerts = 0;

    // Appends the point A + fB * B + fC * C.
    void mfAdd(const float* pA, float fB, const float* pB, float fC, const float* pC, float fS,
               float fT, uint32_t nColor)
    {
        // There is no bounds check: the array holds four vertices, so a quad takes exactly four
        // calls, in perimeter order.
        float* pOut = &mWords[mnVerts++ * WORDS_PER_VERT];
        for (int i = 0; i < 3; ++i)
            pOut[i] = pA[i] + fB * pB[i] + fC * pC[i];
        // Copied bit for bit, because assigning the integer to a float would convert its value and
        // scramble the packed channels.
        memcpy(&pOut[3], &nColor, sizeof(nColor));
        pOut[4] = fS;
        pOut[5] = fT;
    }
};

const float kZero[3] = {0.0f, 0.0f, 0.0f};

// How often the beam's texture repeats along it: its length over the
// height of the effector's first texture (not the lightmap stage); 1.0
// without such a texture.
float fBeamRepeat(const SSpriteDef& Sprite)
{
    if (!(Sprite.mnFlags & SPRF_BEAM))
        return 1.0f;
    const int nId = Sprite.mnEffector;
    SEffector* pEffector = nId >= 0 && nId < gEffectors.mnUse ? gEffectors.mpData[nId] : nullptr;
    if (!pEffector)
        return 1.0f;
    for (const SEfLayer& Layer : pEffector->mLayers)
    {
        // The first layer not in use ends the search; layers after it are not examined.
        if (!Layer.mnInUse)
            break;
        for (const SEfTexture& Stage : Layer.mStages)
        {
            if (!Stage.mpTexture || Stage.mnLightmapStage)
                continue;
            int nWidth = 0;
            int nHeight = 0;
            fBackendSourceSize(Stage.mpTexture, &nWidth, &nHeight);
            if (nHeight <= 0)
                return 1.0f;
            float Delta[3];
            for (int i = 0; i < 3; ++i)
                Delta[i] = Sprite.mEnd[i] - Sprite.mOrigin[i];
            // A beam 256 units long with a source texture 64 high gives 4 repeats.
            return float(VectorLength(Delta)) / float(nHeight);
        }
    }
    return 1.0f;
}

void fAddBeam(const SSpriteDef& Sprite, const float* pR, const float* pU)
{
    const float fK = fBeamRepeat(Sprite);
    const float* pO = Sprite.mOrigin;
    const float* pE = Sprite.mEnd;
    const uint32_t nC0 = Sprite.mnStartColor;
    const uint32_t nC1 = Sprite.mnEndColor;
    // One strip is widened along right and the other along up, so a beam running along one of
    // these axes, which flattens that strip to a line, still shows the other.
    for (const float* pSide : {pR, pU})
    {
        SSpriteQuad Quad;
        Quad.mfAdd(pO, -1.0f, pSide, 0.0f, kZero, 0.0f, 0.0f, nC0);
        Quad.mfAdd(pO, 1.0f, pSide, 0.0f, kZero, 1.0f, 0.0f, nC0);
        // The t coordinate runs from 0 at the origin to fK at the end, and the colour goes from
        // the start colour to the end colour.
        Quad.mfAdd(pE, 1.0f, pSide, 0.0f, kZero, 1.0f, fK, nC1);
        Quad.mfAdd(pE, -1.0f, pSide, 0.0f, kZero, 0.0f, fK, nC1);
        gRenderer->mfAddPolygon(Sprite.mnEffector, SPRITE_QUAD, Quad.mWords);
    }
    // The cap closes the origin end only, in the start colour and with its own effector; it shows
    // its texture once whatever the beam's repeat.
    SSpriteQuad Cap;
    Cap.mfAdd(pO, -1.0f, pR, -1.0f, pU, 0.0f, 0.0f, nC0);
    Cap.mfAdd(pO, 1.0f, pR, -1.0f, pU, 1.0f, 0.0f, nC0);
    Cap.mfAdd(pO, 1.0f, pR, 1.0f, pU, 1.0f, 1.0f, nC0);
    Cap.mfAdd(pO, -1.0f, pR, 1.0f, pU, 0.0f, 1.0f, nC0);
    gRenderer->mfAddPolygon(Sprite.mnCapEffector, SPRITE_QUAD, Cap.mWords);
}

void fAddSprite(const SSpriteDef& Sprite, const float* pR, const float* pU)
{
    const float* pO = Sprite.mOrigin;
    const uint32_t nC0 = Sprite.mnStartColor;
    SSpriteQuad Quad;
    // Same winding as the beam's cap, but s is 0 on the right side and t is 0 at the top, which
    // turns the image by half a turn against the cap.
    Quad.mfAdd(pO, 1.0f, pR, 1.0f, pU, 0.0f, 0.0f, nC0);
    Quad.mfAdd(pO, -1.0f, pR, 1.0f, pU, 1.0f, 0.0f, nC0);
    Quad.mfAdd(pO, -1.0f, pR, -1.0f, pU, 1.0f, 1.0f, nC0);
    Quad.mfAdd(pO, 1.0f, pR, -1.0f, pU, 0.0f, 1.0f, nC0);
    gRenderer->mfAddPolygon(Sprite.mnEffector, SPRITE_QUAD, Quad.mWords);
}
}  // namespace

void CRender3D::mfAddSprites()
{
    GUARDED_BEGIN
    const float* pForward = gCurView.mForward;
    const float* pUp = gCurView.mUp;
    // The view stores its left axis, so right is its negation.
    const float Right[3] = {-gCurView.mLeft[0], -gCurView.mLeft[1], -gCurView.mLeft[2]};
    for (int i = 0; gViewDef.mppSprites && i < gViewDef.mnNumSprites; ++i)
    {
        const SSpriteDef& Sprite = *gViewDef.mppSprites[i];
        float R[3];
        float U[3];
        if (Sprite.mfAngle == 0.0f)
        {
            memcpy(U, pUp, sizeof(U));
            memcpy(R, Right, sizeof(R));
        }
        else
        {
            RotateAroundAxis(U, pForward, pUp, Sprite.mfAngle);
            // Right is forward x up, which keeps it square to the rolled up vector. With forward
            // (1,0,0) and up (0,0,1) it gives (0,-1,0), the side opposite a left axis of (0,1,0).
            R[0] = pForward[1] * U[2] - pForward[2] * U[1];
            R[1] = pForward[2] * U[0] - pForward[0] * U[2];
            R[2] = pForward[0] * U[1] - pForward[1] * U[0];
        }
        for (int k = 0; k < 3; ++k)
        {
            // The size is half an edge: corners lie at plus and minus these vectors, so a size of
            // 8 gives a quad 16 units across.
            R[k] *= Sprite.mfSize;
            U[k] *= Sprite.mfSize;
        }
        if (Sprite.mnBeam)
            fAddBeam(Sprite, R, U);
        else
            fAddSprite(Sprite, R, U);
    }
    GUARDED_END("CRender3D::mfAddSprites")
}
