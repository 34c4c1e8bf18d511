// Per frame: a motion model object chooses its level of detail, evaluates
// its animation and skeleton, culls its bones and queues one part object
// and one render item per visible bone; an attached model (a weapon) is
// drawn at a bone of its carrier.
#include <cmath>
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Elements/REModelPart.h"
#include "RenderDll/Common/Items/RendItems.h"
#include "RenderDll/Common/Models/ModelRegistryEffectors.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/Motion/MotionPartPool.h"
#include "RenderDll/Common/Motion/MotionPose.h"
#include "RenderDll/Common/Render/Render3D.h"
#include "RenderDll/Common/Render/RenderBuffer.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Common/View/RenderView.h"
#include "RenderDll/Common/World/ModelBsp.h"

namespace
{
constexpr float FOG_EFFECT_MARGIN = 64.0f;
constexpr char WEAPON_FLASH_ALIAS[] = "WeapFlash";
constexpr uint8_t SKIN_SHOW = 0x40;
constexpr uint8_t SKIN_HIDE = 0x80;

// A developer key: '1' .. '6' move one of three values up or down.
void fOffsetKeys(float* pValues, int nFirstUp)
{
    const int nKey = gLastKey;
    if (nKey < '1' || nKey > '6')
        return;
    // Keys pair up on the three values: with nFirstUp set, '1' adds 1 to value 0 and '2' takes 1
    // off it, while '4' gives n = 3 and lowers value 1. With nFirstUp 0 the directions swap.
    const int n = nKey - '1';
    const bool bFirst = (n & 1) == 0;
    pValues[n / 2] += bFirst == (nFirstUp != 0) ? 1.0f : -1.0f;
    // Using up the key makes one press count as one step, and keeps a later call in the same frame
    // from acting on it too.
    gLastKey = 0;
}

// The matrix keeps its axes in elements 0, 4 and 8 onwards and its translation in 12 to 14; the
// fourth element of each row is dropped.
void fFrameOfMatrix(const float* M, float* pOrigin, float (*pAxes)[3])
{
    for (int j = 0; j < 3; ++j)
    {
        pOrigin[j] = M[12 + j];
        pAxes[0][j] = M[j];
        pAxes[1][j] = M[4 + j];
        pAxes[2][j] = M[8 + j];
    }
}

// The first fog volume that holds the point, each side widened by the margin: a volume from 0 to
// 100 takes points from -64 to 164 on that axis. The search starts at 1 because 0 is the answer
// for no fog.
int fEffectFog(const float* pPoint)
{
    if (!gWorldModel)
        return 0;
    for (int i = 1; i < gWorldModel->mnNumFogs && i < gWorldModel->mFogs.mnUse; ++i)
    {
        const SWorldFog& Fog = gWorldModel->mFogs.mpData[i];
        bool bInside = true;
        for (int k = 0; k < 3 && bInside; ++k)
            bInside = pPoint[k] >= Fog.mMins[k] - FOG_EFFECT_MARGIN && pPoint[k] <= Fog.mMaxs[k] + FOG_EFFECT_MARGIN;
        if (bInside)
            return i;
    }
    return 0;
}

// The eight corners of the bone's box in world space: culled when all lie
// behind one plane of the frustum; else the fog volume they overlap.
int fCullBoneBox(SMBone& rBone)
{
    float Corners[8][3];
    float Mins[3] = {1e30f, 1e30f, 1e30f};
    float Maxs[3] = {-1e30f, -1e30f, -1e30f};
    const float* W = rBone.mWorldMatrix;
    for (int c = 0; c < 8; ++c)
    {
        // Each bit of c picks the low or high side of one axis: c = 5 takes the maximum x, the
        // minimum y and the maximum z.
        const float p[3] = {c & 1 ? rBone.mMaxs[0] : rBone.mMins[0], c & 2 ? rBone.mMaxs[1] : rBone.mMins[1],
                            c & 4 ? rBone.mMaxs[2] : rBone.mMins[2]};
        for (int j = 0; j < 3; ++j)
        {
            Corners[c][j] = p[0] * W[j] + p[1] * W[4 + j] + p[2] * W[8 + j] + W[12 + j];
            Mins[j] = Corners[c][j] < Mins[j] ? Corners[c][j] : Mins[j];
            Maxs[j] = Corners[c][j] > Maxs[j] ? Corners[c][j] : Maxs[j];
        }
    }
    for (const SPlane& Plane : gFrustum)
    {
        int nBehind = 0;
        // A corner exactly on the plane counts as in front. Only a box wholly behind one single
        // plane is dropped; one whose corners fall behind different planes is kept, even if none
        // of it is in view.
        for (const float* p : Corners)
            nBehind += (p[0] * Plane.mNormal.x + p[1] * Plane.mNormal.y + p[2] * Plane.mNormal.z - Plane.mfDist) < 0.0f;
        if (nBehind == 8)
            return -1;
    }
    return fWorldFogForBox(Mins, Maxs);
}

// What drawing an attached model changes, put back when it ends, also when
// the attached model's draw throws: the nesting flag, the current model and
// the carrier object's skin bytes.
class CAttachedDraw
{
public:
    // The carrier's model is read in the initialiser list, before the body overwrites gRBCurModel.
    CAttachedDraw(CCObject& rObject, CModel* pWeapon) : mrObject(rObject), mpCarrier(gRBCurModel)
    {
        gMotPose.mbNested = 1;
        gRBCurModel = pWeapon;
    }
    ~CAttachedDraw()
    {
        // The group stays -1 unless mfSetGroupSkin ran, and then there are no skin bytes to put
        // back.
        if (mnGroup >= 0)
        {
            mrObject.mnBaseSkin = mnBaseSkin;
            mrObject.mGroupSkins[mnGroup] = mnGroupSkin;
        }
        gRBCurModel = mpCarrier;
        gMotPose.mbNested = 0;
    }
    CAttachedDraw(const CAttachedDraw&) = delete;
    CAttachedDraw& operator=(const CAttachedDraw&) = delete;

    // Shows or hides the bones of skin group nGroup for this draw.
    void mfSetGroupSkin(int nGroup, uint8_t nSkin)
    {
        // Call this at most once per draw: there is room for one group, and a second call would
        // save the already changed base skin as the original. The caller must have checked nGroup
        // against the array.
        mnGroup = nGroup;
        mnBaseSkin = mrObject.mnBaseSkin;
        mnGroupSkin = mrObject.mGroupSkins[nGroup];
        mrObject.mnBaseSkin = 0;
        mrObject.mGroupSkins[nGroup] = nSkin;
    }

private:
    CCObject& mrObject;
    CModel* mpCarrier;
    int mnGroup = -1;
    uint8_t mnBaseSkin = 0;
    uint8_t mnGroupSkin = 0;
};

// Queues what the bone draws. With vertices, the geometry comes from the chosen level's bone, but
// the effector and fog come from the full model's bone, which is the one that was posed and
// culled. Without vertices, the effector's client effect is drawn instead. A bone with no effector
// or no element queues nothing.
void AddPartRenderItem(SMBone* pBone, int nObject, SMBone* pLevelBone)
{
    SEffector* pEffector = pBone->mpEffector;
    if (!pEffector)
        return;
    CRendElement* pElement = nullptr;
    if (pBone->mnVertexes > 0)
        pElement = pLevelBone->mpPart ? static_cast<CRendElement*>(pLevelBone->mpPart)
                                      : static_cast<CRendElement*>(pLevelBone->mpPartDirect);
    else
        pElement = pEffector->mpClientEffect;
    if (!pElement)
        return;
    AddRenderItem(pElement, nObject < 0 ? -1 : nObject, pEffector, pBone->mnFog, 0);
}
}  // namespace

void CRModelMotion::mfOcclude()
{
    GUARDED_BEGIN
    CCObject* pObject = gRBCurObject;
    if (!mbLoaded || r_NoMotModel.mnValue != 0 || !pObject)
        return;
    if ((pObject->mnFlags & COF_VIEWMODEL) && (r_Hand.mnValue == 0 || gCurView.mbPortal))
        return;
    float d[3];
    for (int j = 0; j < 3; ++j)
        d[j] = gViewOrigin[j] - pObject->mOrigin[j];
    // Kept as a float: a bias of 0 gives the last level, never an overflow.
    const float fLevel = std::trunc(std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / r_MotModelLodBias.mfValue);
    CRModelMotion* pLevel = this;
    // With a bias of 200, an object 500 units away gives 2.5, cut to 2, so two links are followed;
    // a shorter chain stops at its last level.
    for (int nSteps = 0; nSteps < fLevel && pLevel->mpNextLod; ++nSteps)
        pLevel = pLevel->mpNextLod;
    // Called on this model, not on the level: the skeleton and culling are the full model's, and
    // the level only supplies geometry.
    mfOccludeLod(pLevel);
    GUARDED_END("CRModelMotion::mfOcclude")
}

void CRModelMotion::mfOccludeLod(CRModelMotion* pLevel)
{
    GUARDED_BEGIN
    CCObject* pObject = gRBCurObject;
    if (!mbLoaded || !pObject)
        return;
    fTakeEffectorsAgain(*this);
    ++gMotStats.mnOccluded;
    SMAnimState* pState = reinterpret_cast<SMAnimState*>(pObject->mAnimState);
    const bool bViewModel = (pObject->mnFlags & COF_VIEWMODEL) != 0;
    // Only the outer pass animates and builds gMotWorldMatrix. In a nested pass that matrix
    // already holds the carrier's bone and must be left alone.
    if (!gMotPose.mbNested)
    {
        mAnim.mfSetStateTime(pState, 1, gViewDef.mfTime);
        for (int g = 0; g < mAliasGroups.mnUse && g < MAX_ANIM_BONE_TURNS; ++g)
        {
            // Turns are added to the animated angles, so they belong after the state is evaluated
            // and before the matrices are built. A bone number of 0 or less means no turn, so bone
            // 0 cannot be turned this way.
            const SMBoneTurn& Turn = pState->mTurns[g];
            SMBone* pBone = Turn.mnBone > 0 ? mfBone(Turn.mnBone) : nullptr;
            for (int j = 0; pBone && j < 3; ++j)
                pBone->mAnimAngles[j] += Turn.mAngles[j];
        }
        // Drops the first bone's animated shift along the first two axes, leaving the object's
        // origin to place it there; the third axis keeps its motion. View models keep all three.
        if (!bViewModel && mBones.mnUse > 0)
            mBones.mpData[0]->mAnimTrans[0] = mBones.mpData[0]->mAnimTrans[1] = 0.0f;
        mfSetSkins(pObject, pState);
        fMotObjectMatrix(pObject->mOrigin, pObject->mExtraAngles, gMotWorldMatrix);
        if (bViewModel && r_Custom_Offs_Viewmodel.mnValue != 0)
        {
            fOffsetKeys(gMotPose.mViewModelOffs, 1);
            fMotTranslate(gMotWorldMatrix, gMotPose.mViewModelOffs);
        }
    }
    else
    {
        mfSetSkins(pObject, &gMotPose.mZeroState);
    }
    float Identity[16];
    fMotIdentity(Identity);
    // Both flags must be set before the matrices are built: culling reads the world matrices, and
    // mfAddParts copies the inverse ones for bones that are not rigid.
    gMotPose.mbWorld = 1;
    gMotPose.mbInverse = 1;
    mfCalcBoneMatrices(mpRoot, Identity);
    if (mfCullBones() != 0)
    {
        ++gMotStats.mnModels;
        mfAddParts(pLevel);
    }

    SMBone* pAttach = mfBone(pObject->mnAttachBone);
    const int nAttached = pObject->mnAttachedModel;
    // The nesting test limits attachment to one level, so an attached model never draws a further
    // one, although it sees the same object flags.
    if (!gMotPose.mbNested && (pObject->mnFlags & COF_ATTACHED) && pAttach && nAttached >= 0 &&
        nAttached < CModel::mModels.mnUse && CModel::mModels.mpData[nAttached])
    {
        CModel* pWeapon = CModel::mModels.mpData[nAttached];
        // Overwriting the shared world matrix is possible only now that the carrier's bones are
        // computed and its parts have copied their frames.
        std::memcpy(gMotWorldMatrix, pAttach->mWorldMatrix, sizeof(gMotWorldMatrix));
        gMotPose.mZeroState = SMAnimState{};
        CAttachedDraw Draw(*pObject, pWeapon);
        const int nFlash = pWeapon->mfFindAlias(WEAPON_FLASH_ALIAS);
        const int nGroup = nFlash >= 0 ? pWeapon->mfGetBoneEffector(nFlash) : -1;
        // The effector number serves as an index into the object's group skins, hence the range
        // test. A model without the flash alias leaves the skins as they are.
        if (nGroup >= 0 && nGroup < MAX_ALIAS_GROUPS)
            Draw.mfSetGroupSkin(nGroup, (pObject->mnFlags & COF_WEAPONFLASH) ? SKIN_SHOW : SKIN_HIDE);
        const bool bShift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
        fOffsetKeys(bShift ? gMotPose.mWeaponTrans : gMotPose.mWeaponAngles, 0);
        std::memcpy(pAttach->mAnimAngles, gMotPose.mWeaponAngles, sizeof(pAttach->mAnimAngles));
        std::memcpy(pAttach->mAnimTrans, gMotPose.mWeaponTrans, sizeof(pAttach->mAnimTrans));
        // The current object is still the carrier, so a motion model attached here measures its
        // level of detail from the carrier's origin and takes its skins from the carrier's bytes.
        pWeapon->mfOcclude();
    }
    gMotPose.mbNested = 0;
    GUARDED_END("CRModelMotion::mfOccludeLod")
}

// Marks each bone's visibility and fog for this frame and returns the marks combined, so 0 means
// that nothing is to be drawn. The mark is reset before the hidden test, or a bone hidden since
// the last frame would keep its old one.
int CRModelMotion::mfCullBones()
{
    int nResult = 0;
    for (int i = 0; i < mBones.mnUse; ++i)
    {
        SMBone& B = *mBones.mpData[i];
        B.mnVisible = MBONE_NOT_VISIBLE;
        B.mnFog = 0;
        if (B.mnFlags & MBONE_HIDDEN)
            continue;
        if (!B.mpPart && !B.mpPartDirect)
        {
            CRendElement* pEffect = B.mpEffector ? B.mpEffector->mpClientEffect : nullptr;
            if (!pEffect || !gRBCurObject)
                continue;
            float Saved[3];
            // The effect's cull test gets the object, not the bone, so the object is moved to the
            // bone's position for the call. The origin is put back before the result is tested,
            // which covers both ways out.
            std::memcpy(Saved, gRBCurObject->mOrigin, sizeof(Saved));
            std::memcpy(gRBCurObject->mOrigin, B.mWorldMatrix + 12, sizeof(Saved));
            const int bCulled = pEffect->mfCull(static_cast<int>(reinterpret_cast<intptr_t>(gRBCurObject)));
            std::memcpy(gRBCurObject->mOrigin, Saved, sizeof(Saved));
            if (bCulled)
                continue;
            B.mnVisible = MBONE_EFFECT_VISIBLE;
            B.mnFog = fEffectFog(B.mWorldMatrix + 12);
        }
        else
        {
            const int nFog = fCullBoneBox(B);
            if (nFog < 0)
                continue;
            B.mnVisible = MBONE_GEOMETRY_VISIBLE;
            B.mnFog = nFog;
        }
        nResult |= B.mnVisible;
    }
    return nResult;
}

void CRModelMotion::mfAddParts(CRModelMotion* pLevel)
{
    CCObject* pObject = gRBCurObject;
    // A model that does not fit is left out whole rather than drawn in part. Slots are needed for
    // all its bones, visible or not, or for just one when it has no geometry.
    if (mbNoGeometry ? !(gNumMotParts + 1 < MAX_MOT_PARTS) : !(gNumMotParts + mBones.mnUse < MAX_MOT_PARTS))
        return;
    for (int b = 0; b < mBones.mnUse; ++b)
    {
        SMBone* pBone = mBones.mpData[b];
        // Levels are matched by bone number, so a bone that the coarser level lacks is not drawn.
        SMBone* pLevelBone = pLevel->mfBone(b);
        if (!pLevelBone || (pLevelBone->mnVertexes <= 0 && pBone->mSkins.mnUse <= 0))
            continue;
        // Without geometry one part is enough: it takes the object's own place in the object list,
        // and the first bone that qualifies ends the loop.
        if (mbNoGeometry)
        {
            SMPartObject& Part = gMotParts[gNumMotParts];
            if (gRBCurObjectIndex >= 0 && gRBCurObjectIndex < gRBNumObjects)
                gRBObjects[gRBCurObjectIndex] = &Part.mObject;
            ++gNumMotParts;
            fFrameOfMatrix(pBone->mWorldMatrix, Part.mObject.mOrigin, Part.mObject.mAxes);
            AddPartRenderItem(pBone, gRBCurObjectIndex, pLevelBone);
            return;
        }
        // The slot follows the bone number, so a neighbour's part can be found from mnFirstPart:
        // with 10 parts in use, bone 3 fills slot 13 and bone 0 slot 10.
        SMPartObject& Part = gMotParts[gNumMotParts + b];
        Part.mObject.mnModel = static_cast<uint8_t>(pLevel->mnIndex);
        Part.mnFirstPart = gNumMotParts;
        Part.mnBone = b;
        Part.mObject.mnFlags = pObject->mnFlags;
        Part.mObject.mfSpawnTime = pObject->mfSpawnTime;
        fFrameOfMatrix(pBone->mWorldMatrix, Part.mObject.mOrigin, Part.mObject.mAxes);
        if (!(pBone->mnFlags & MBONE_RIGID))
        {
            fMotFrameOf(pBone->mModelMatrix, Part.mModelFrame);
            fMotFrameOf(pBone->mInvModelMatrix, Part.mInvModelFrame);
        }
        // Tested only after the frames are filled, so the slot of a bone out of view still holds
        // its current pose.
        if (pBone->mnVisible == MBONE_NOT_VISIBLE)
            continue;
        const int nObject = fAddViewObject(&Part.mObject);
        if (nObject >= 0)
            AddPartRenderItem(pBone, nObject, pLevelBone);
    }
    // Advances by the full bone count, skipped bones included, because slots were given out by
    // bone number.
    gNumMotParts += mBones.mnUse;
}

void CRModelMotion::mfPrintStatus()
{
    const struct
    {
        const char* mszFormat;
        int mnValue;
    } kLines[] = {
        {"Num Indices: %i\n", gMotStats.mnIndices},
        {"Num Verts: %i\n", gMotStats.mnVerts},
        {"Num Rend. Bones: %i\n", gMotStats.mnBones},
        {"Num Rend. Models: %i\n", gMotStats.mnModels},
        {"Num BSP Occluded Models: %i\n", gMotStats.mnOccluded},
    };
    char szLine[64];
    // One call prints every row, so each format in the table must take exactly one int and fit the
    // 64-character line, or it is cut short.
    for (const auto& Line : kLines)
    {
        std::snprintf(szLine, sizeof(szLine), Line.mszFormat, Line.mnValue);
        *gHost.mpTextX = 4;
        gRenderer->mfPrintText(szLine, 3, 1);
    }
    *gHost.mpTextX = 4;
    gRenderer->mfPrintText("\nModel status info:\n", 3, 1);
}
