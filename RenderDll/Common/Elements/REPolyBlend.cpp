// Blended polygons: position and colour of the blend, its quads, cull,
// liveness and copies.
#include "RenderDll/Common/Elements/REPolyBlend.h"

#include <cstdint>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostRecords.h"
#include "Geometry/MathLib.h"
#include "Geometry/SqrtTable.h"
#include "RenderDll/Common/Render/BackendHooks.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/View/RenderView.h"

namespace
{
// Draws an object as flat blended quads, one per orient of the element. mfGetPosColor works out
// where the blend stands and its colour at the current time, mfBuildQuad places the four corners,
// and fDrawOrients writes them to the render buffer. The animated kind shares this path and adds a
// callback that steps the texture frames and chains each quad to its texture's batch. The cull
// methods test the object beforehand, and the liveness methods tell when a decay or a frame
// sequence has ended.
constexpr float FULL_GREY = 252.0f / 255.0f;
constexpr float DEFAULT_HALF_SIZE = 10.0f;
constexpr float SKY_HEIGHT = 2000.0f;
constexpr float ANIM_CULL_RADIUS = 100.0f;
// Two triangles sharing the edge between corners 0 and 2; mfBuildQuad must keep to this corner
// order.
const uint16_t kQuadIndices[6] = {3, 0, 2, 2, 0, 1};
const float kQuadST[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

float fDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void fCross(const float* a, const float* b, float* pOut)
{
    pOut[0] = a[1] * b[2] - a[2] * b[1];
    pOut[1] = a[2] * b[0] - a[0] * b[2];
    pOut[2] = a[0] * b[1] - a[1] * b[0];
}

// Cull receives the object's address in its int argument, which works only where a pointer fits
// into an int.
CCObject* fCullObject(int nArg) { return reinterpret_cast<CCObject*>(static_cast<intptr_t>(nArg)); }

// How far a decay of the given length has run at the age; a decay of no
// length is over at once.
float fDecayFraction(float fAge, float fDecayTime) { return fDecayTime == 0.0f ? 1.0f : fAge / fDecayTime; }

// A colour channel as a byte, held to 0..255 (decays run past both ends).
uint8_t fColorByte(float f)
{
    // The negated test also sends a value that is not a number to 0.
    if (!(f > 0.0f))
        return 0;
    if (f >= 1.0f)
        return 255;
    return uint8_t(int(f * 255.0f));
}
}  // namespace

CREPolyBlend::CREPolyBlend() { mnType = ERE_PolyBlend; }

// Runs after the base constructor and replaces the type set there.
CREAnimPolyBlend::CREAnimPolyBlend() { mnType = ERE_AnimPolyBlend; }

CRendElement* CREPolyBlend::mfCopy() { return new CREPolyBlend(*this); }

// Needs its own override: the inherited one would build a plain CREPolyBlend and lose the animated
// behaviour.
CRendElement* CREAnimPolyBlend::mfCopy() { return new CREAnimPolyBlend(*this); }

// Where the blend of the object stands.
static void fBlendPosition(const CCObject* pObject, float* pPos)
{
    // The sun flag wins when both flags are set.
    if (pObject->mnFlags & COF_SUN)
        memcpy(pPos, gSunOrigin, 3 * sizeof(float));
    else if (pObject->mnFlags & COF_RELATIVETOVIEW)
    {
        // The blend follows the view sideways but hangs at a fixed height, and the object's own
        // height is ignored. A view at 100, 50 and an origin of 10, 20 give 110, 70, 2000.
        pPos[0] = gViewOrigin[0] + pObject->mOrigin[0];
        pPos[1] = gViewOrigin[1] + pObject->mOrigin[1];
        pPos[2] = SKY_HEIGHT;
    }
    else
        memcpy(pPos, pObject->mOrigin, 3 * sizeof(float));
}

// Returns 0 when there is nothing to draw, and fDrawOrients then adds no quad. Colours may leave
// the range 0 to 1 here; fColorByte limits them later.
int CREPolyBlend::mfGetPosColor(CCObject* pObject, float* pPos, float* pColor)
{
    GUARDED_BEGIN
    fBlendPosition(pObject, pPos);
    for (int c = 0; c < 4; ++c)
        pColor[c] = pObject->mColor[c] / 255.0f;
    // An object without any red, green or blue counts as uncoloured and is drawn opaque white,
    // whatever its alpha was.
    if (pColor[0] + pColor[1] + pColor[2] == 0.0f)
        pColor[0] = pColor[1] = pColor[2] = pColor[3] = 1.0f;
    // Compared as a number, so an object whose flags reach COBF_FLARE or above takes the corona
    // path below.
    if (pObject->mnObjFlags < COBF_FLARE)
    {
        const float fAge = gTime - pObject->mfSpawnTime;
        if (mnRgbStyle == EPBS_None && mnAlphaStyle == EPBS_None)
        {
            if (gViewDef.mpLightStyles)
            {
                const SLightStyleValue& Style = gViewDef.mpLightStyles[pObject->mnLightStyle];
                // The light style replaces the object's colour, alpha included. The copy relies on
                // SLightStyleValue beginning with four floats.
                memcpy(pColor, &Style, 4 * sizeof(float));
            }
            return 1;
        }
        if (mnRgbStyle != EPBS_None)
        {
            // Any colour style discards the object's own colour; with an alpha style alone that
            // colour stays.
            pColor[0] = pColor[1] = pColor[2] = FULL_GREY;
            pColor[3] = 1.0f;
            // The grey rises with age: 1 second into a decay of 4 gives a quarter of FULL_GREY. It
            // is not held at the end of the decay.
            if (mnRgbStyle == EPBS_Decay)
                pColor[0] = pColor[1] = pColor[2] = fDecayFraction(fAge, mfRgbDecayTime) * FULL_GREY;
        }
        if (mnAlphaStyle == EPBS_Decay)
        {
            // Once the time has run out, with a millisecond of slack, alpha rests at its end
            // value. From 1 to 0 over 2 seconds, an age of 0.5 gives 0.75.
            const float f = gTime - 0.001f <= pObject->mfSpawnTime + mfAlphaDecayTime
                                ? fDecayFraction(fAge, mfAlphaDecayTime)
                                : 1.0f;
            pColor[3] = mfAlphaStart + (mfAlphaEnd - mfAlphaStart) * f;
        }
        return 1;
    }
    gRenderer->mfUpdateCoronas(pColor, pObject);
    // A corona faded out completely costs no quad.
    if (pColor[3] == 0.0f)
        return 0;
    // The alpha is worked into the colour and then set to 1, so the fading shows as darkening.
    for (int c = 0; c < 3; ++c)
        pColor[c] *= pColor[3];
    pColor[3] = 1.0f;
    return 1;
    GUARDED_END("CREPolyBlend::mfGetPosColor")
}

void CREPolyBlend::mfBuildQuad(CCObject* pObject, const float* pPos, float* pNormal,
                               SRBVertex* pVerts, const SEfOrient* pOrient)
{
    // A portal view looks from the carried camera, so the blend stands at
    // its own point there too: carried through the portal's plane as well,
    // it would lie behind the plane the view clips with.
    float P[3];
    for (int a = 0; a < 3; ++a)
        P[a] = pPos[a] + pOrient->mOrigin[a];
    // A quad facing the view turns its up axis over in a mirrored view; a
    // quad of fixed axes is reflected by the mirrored view itself, and
    // turned over as well it would show upside down.
    float R[3], U[3];
    // Bit 0 marks an orient that faces the view; the others bring their own axes.
    if (pOrient->mnFlags & 1)
    {
        const float fUp = gCurView.mbMirror ? -1.0f : 1.0f;
        for (int a = 0; a < 3; ++a)
        {
            R[a] = -gCurView.mLeft[a];
            U[a] = fUp * gCurView.mUp[a];
            pNormal[a] = -gMainView.mForward[a];
        }
    }
    else
    {
        memcpy(R, pOrient->mAxisX, sizeof(R));
        memcpy(U, pOrient->mAxisY, sizeof(U));
        for (int a = 0; a < 3; ++a)
            pNormal[a] = -pOrient->mAxisZ[a];
    }
    float fSX = mfScaleX, fSY = mfScaleY;
    // mfScaleX alone picks the sizing: zero uses the default for both axes and ignores mfScaleY,
    // and a positive value is a half size in world units.
    if (fSX == 0.0f)
        fSX = fSY = DEFAULT_HALF_SIZE;
    else if (fSX < 0.0f)
    {
        float d[3];
        for (int a = 0; a < 3; ++a)
            d[a] = P[a] - gMainView.mOrigin[a];
        const float fDist = FastSqrt(fDot(d, d));
        // A negative scale grows with distance, which keeps the size on screen about constant:
        // -0.5 at a distance of 200 gives a half size of 10. mfScaleY needs the same sign, or the
        // quad is turned over.
        fSX = fDist * mfScaleX * -0.1f;
        fSY = fDist * mfScaleY * -0.1f;
    }
    if (mnKind == EPBK_Quad)
    {
        for (int a = 0; a < 3; ++a)
        {
            pVerts[0].mXYZ[a] = P[a] + fSX * R[a] + fSY * U[a];
            pVerts[1].mXYZ[a] = P[a] - fSX * R[a] + fSY * U[a];
            pVerts[2].mXYZ[a] = P[a] - fSX * R[a] - fSY * U[a];
            pVerts[3].mXYZ[a] = P[a] + fSX * R[a] - fSY * U[a];
        }
        return;
    }
    // Other kinds span a strip from the source point to the origin and do not use the blend's
    // position or the orient's axes.
    const float* B = pObject->mSourcePoint;
    const float* E = pObject->mOrigin;
    SVec3 Dir = {E[0] - B[0], E[1] - B[1], E[2] - B[2]};
    // With both ends in one place there is no direction; the side vector becomes zero and the
    // strip shrinks to a point.
    if (!Dir.mfNormalize())
        Dir.mfSet(0.0f, 0.0f, 0.0f);
    float Side[3];
    memcpy(U, gCurView.mUp, sizeof(U));
    fCross(Dir, U, Side);
    for (int a = 0; a < 3; ++a)
    {
        // mfScaleX sets the half width at the source and mfScaleY the one at the origin, so the
        // strip can taper.
        pVerts[0].mXYZ[a] = B[a] + fSX * Side[a];
        pVerts[1].mXYZ[a] = B[a] - fSX * Side[a];
        pVerts[2].mXYZ[a] = E[a] - fSY * Side[a];
        pVerts[3].mXYZ[a] = E[a] + fSY * Side[a];
    }
}

// Appends the quads of every orient; counts them in the status totals.
// pfAfterQuad runs after each quad's coordinates with the orient's index.
template <class TfAfterQuad>
static int fDrawOrients(CREPolyBlend* pBlend, CCObject* pObject, TfAfterQuad&& pfAfterQuad)
{
    float Pos[3], Color[4];
    if (!pObject || !pBlend->mfGetPosColor(pObject, Pos, Color))
        return 0;
    SRBColor Packed;
    // One colour serves the quads of all orients, so it is packed once.
    for (int c = 0; c < 4; ++c)
        Packed.mC[c] = fColorByte(Color[c]);
    const int nFirstVerts = gRBNumVerts, nFirstIndices = gRBNumIndices;
    for (int i = 0; i < pBlend->mnNumOrients; ++i)
    {
        // Must come before the vertex address is taken, because the quad is built in place at the
        // end of the buffer.
        if (!gRenderer->mfRB_CheckOverflow(4, 2))
            break;
        float Normal[3];
        pBlend->mfBuildQuad(pObject, Pos, Normal, &gRBVerts[gRBNumVerts], pBlend->mpOrients[i]);
        for (int k = 0; k < 6; ++k)
            gRBIndices[gRBNumIndices + k] = uint16_t(kQuadIndices[k] + gRBNumVerts);
        for (int v = 0; v < 4; ++v)
        {
            memcpy(gRBNormals[gRBNumVerts + v].mXYZ, Normal, sizeof(Normal));
            gRBColors[gRBNumVerts + v] = Packed;
        }
        RB_SetCustomNormals(4);
        for (int v = 0; v < 4; ++v)
        {
            gRBTexCoords0[gRBNumVerts + v].mfS = kQuadST[v][0];
            gRBTexCoords0[gRBNumVerts + v].mfT = kQuadST[v][1];
        }
        // Called before the counts advance: fChainQuad takes them as the start of this quad.
        pfAfterQuad(i);
        gRBNumIndices += 6;
        gRBNumVerts += 4;
    }
    gPolyBlendStats.mnVerts += gRBNumVerts - nFirstVerts;
    gPolyBlendStats.mnIndices += gRBNumIndices - nFirstIndices;
    return gRBNumVerts - nFirstVerts;
}

int CREPolyBlend::mfDraw()
{
    GUARDED_BEGIN
    ++gPolyBlendStats.mnPolys;
    return fDrawOrients(this, gRBEffectObject, [](int) {});
    GUARDED_END("CREPolyBlend::mfDraw")
}

// Chains the quad just built into the batch list of the stage's texture.
static void fChainQuad(int nLayer, STexPic* pTexture)
{
    STexPic** ppEntries = gAnimBatches[nLayer];
    SRBVertex* pQuad = &gRBVerts[gRBNumVerts];
    int nEntry = 0;
    // Stops at the texture's own entry or at the first free one. When the row is full the quad
    // stays out of the chain.
    while (nEntry < MAX_ANIM_BATCH_TEXTURES && ppEntries[nEntry] && ppEntries[nEntry] != pTexture)
        ++nEntry;
    if (nEntry == MAX_ANIM_BATCH_TEXTURES)
        return;
    SAnimQuadChain* pChain = fBackendAnimChain(pTexture);
    if (!ppEntries[nEntry])
    {
        ppEntries[nEntry] = pTexture;
        pChain->mpFirst = pQuad;
    }
    else
    {
        // The last corner of the previous quad stores the first vertex of this one. With quads at
        // vertices 0 and 4, the first quad's link becomes 4.
        pChain->mpLast[3].mnEdge = gRBNumVerts;
    }
    // The corners' mnEdge fields carry the batch record: vertex count, first index, index count
    // and the link to the next quad. A link of 0 can mean the end, because no later quad starts at
    // vertex 0.
    pQuad[0].mnEdge = 4;
    pQuad[1].mnEdge = gRBNumIndices;
    pQuad[2].mnEdge = 6;
    pQuad[3].mnEdge = 0;
    pChain->mpLast = pQuad;
}

int CREAnimPolyBlend::mfDraw()
{
    GUARDED_BEGIN
    ++gPolyBlendStats.mnAnimPolys;
    // An empty buffer means that the chains refer to quads no longer there, so they are dropped
    // before new ones are added.
    if (gRBNumVerts == 0)
        RB_ClearAnimBatches();
    CCObject* pObject = gRBEffectObject;
    return fDrawOrients(this, pObject, [pObject](int nOrient) {
        if (!gRBLayerArray)
            return;
        for (int nLayer = 0; nLayer < MAX_EF_LAYERS; ++nLayer)
        {
            SEfLayer& Layer = gRBLayerArray[nLayer];
            // Layers in use stand at the front, so the first unused one ends the walk.
            if (!Layer.mnInUse)
                break;
            for (SEfTexture& Stage : Layer.mStages)
            {
                if (!Stage.mpTexture && !Stage.mpFirstFrame)
                    continue;
                // Stepped before chaining because it may change the stage's texture. Layers past
                // the batch rows still advance their frames but are not chained.
                Stage.mfStepFrame(pObject, 2 * nOrient);
                if (Stage.mpTexture && nLayer < MAX_ANIM_BATCH_ROWS)
                    fChainQuad(nLayer, Stage.mpTexture);
            }
        }
    });
    GUARDED_END("CREAnimPolyBlend::mfDraw")
}

int CREPolyBlend::mfCull(int nArg)
{
    GUARDED_BEGIN
    ++gPolyBlendStats.mnOccludingPolys;
    CCObject* pObject = fCullObject(nArg);
    // Blends without an object and those of the view model are not tested and count as visible.
    if (!pObject || (pObject->mnFlags & COF_VIEWMODEL))
        return 0;
    float Pos[3];
    fBlendPosition(pObject, Pos);
    // The box has no extent, so the position alone decides; it comes from the same function the
    // drawing uses.
    return CullBox(Pos, Pos);
    GUARDED_END("CREPolyBlend::mfCull")
}

int CREAnimPolyBlend::mfCull(int nArg)
{
    GUARDED_BEGIN
    ++gPolyBlendStats.mnOccludingAnimPolys;
    CCObject* pObject = fCullObject(nArg);
    if (!pObject)
        return 0;
    // Only the answer 2 is reported as culled; any other keeps the blend.
    return CullSphere(pObject->mOrigin, ANIM_CULL_RADIUS) == 2;
    GUARDED_END("CREAnimPolyBlend::mfCull")
}

int CREPolyBlend::mfIsAlive(SEffector*, CCObject* pObject, float fTime)
{
    // No colour decay means no end. Otherwise a blend spawned at 10 with a decay of 2 lives up to
    // and including 12; the alpha decay has no say.
    if (mfRgbDecayTime == 0.0f || !pObject)
        return 1;
    return pObject->mfSpawnTime + mfRgbDecayTime >= fTime;
}

int CREAnimPolyBlend::mfIsAlive(SEffector* pEffector, CCObject* pObject, float fTime)
{
    if (!pEffector || !pObject)
        return 1;
    for (SEfLayer& Layer : pEffector->mLayers)
    {
        if (!Layer.mnInUse)
            break;
        for (const SEfTexture& Stage : Layer.mStages)
        {
            // Stages without a frame time or sequence set no limit, and skipping them avoids a
            // division by zero.
            if (Stage.mfFrameTime == 0.0f || !Stage.mpFirstFrame)
                continue;
            const float fFrames = (fTime - pObject->mfSpawnTime) / Stage.mfFrameTime;
            // A time before the spawn counts as frame 0. At 0.1 seconds per frame, an age of 0.25
            // gives 2 steps.
            const int n = fFrames > 0.0f ? int(fFrames) : 0;
            STexPic* pFrame = Stage.mpFirstFrame;
            // Walks the sequence from its first frame. Three frames with an open end run out at
            // the third step, while a sequence that loops never does.
            for (int k = 0; k < n && pFrame; ++k)
                pFrame = *fBackendNextFrame(pFrame);
            // The first stage to run out ends the whole blend, even if others have frames left.
            if (!pFrame)
                return 0;
        }
    }
    return 1;
}

void CREPolyBlend::mfPrintStatus()
{
    const SPolyBlendStats& S = gPolyBlendStats;
    // Listed from the bottom line up, with the title last.
    const SStatusLine Lines[] = {
        {"Num Indices: %i\n", S.mnIndices},
        {"Num Verts: %i\n", S.mnVerts},
        {"Num Render AnimPolys: %i\n", S.mnAnimPolys},
        {"Num Occluding AnimPolys: %i\n", S.mnOccludingAnimPolys},
        {"Num Render Polys: %i\n", S.mnPolys},
        {"Num Occluding Polys: %i\n", S.mnOccludingPolys},
        {"\nBlended Polygons status info:\n", 0},
    };
    fPrintStatusLines(Lines, sizeof(Lines) / sizeof(Lines[0]));
}
