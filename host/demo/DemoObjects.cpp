/*
 * Builds the list of objects that make up a level's scene: models, effects, a sun and brush
 * models, each kept in mAll with a tag. mfPlace clears mAll and so comes before the other two
 * placing methods, which append to it and rebuild mList through mfSelect. mAll and mList point
 * into mObjects, mEffects and mBrushes, so each of these gets its full size before addresses are
 * taken and must not be resized while the lists are in use. mfAnimate then brings the placed
 * models to a given time.
 */
#include "host/demo/DemoObjects.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "host/DriverLoader.h"
#include "host/demo/DemoSlots.h"

namespace
{
constexpr double DEMO_PI = 3.14159265358979323846;

// Model slots of the host's model interface.
enum
{
    DEMO_MODEL_SLOT_PLAY_ACTION = 4,
    DEMO_MODEL_SLOT_UPDATE_TIME = 6,
};
constexpr int DEMO_PLAY_LOOP = 0x4;  // play flag: the action loops
constexpr int DEMO_SLOT_EFFECTOR_FOR_NAME = 61;
constexpr int DEMO_EFFECTOR_WORLD_EFFECT = 2;  // slot 61's kind of a world effect

// The model of a registry index, read through the table's two addresses.
void* fRegistryModel(const SRenderHostTable& Table, int nIndex)
{
    // Index 0 and negative ones count as no model, like those past the end.
    if (!Table.mppModels || !Table.mpnModels || nIndex <= 0)
        return nullptr;
    // The table holds the addresses of the registry's pointer and count, not their values, so each
    // call sees the registry as it is now.
    void* const* pModels = *static_cast<void* const* const*>(Table.mppModels);
    const int nModels = *static_cast<const int*>(Table.mpnModels);
    return pModels && nIndex < nModels ? pModels[nIndex] : nullptr;
}

// Rows forward, right, up of a turn by fYaw degrees about the up axis.
void fSetYaw(CCObject& rObject, float fYaw)
{
    // Yaw 0 gives forward (1, 0, 0) and right (0, -1, 0); yaw 90 gives forward (0, 1, 0) and right
    // (1, 0, 0).
    const float fAngle = float(fYaw * DEMO_PI / 180.0);
    const float fCos = std::cos(fAngle), fSin = std::sin(fAngle);
    const float Axes[3][3] = {{fCos, fSin, 0.0f}, {fSin, -fCos, 0.0f}, {0.0f, 0.0f, 1.0f}};
    std::memcpy(rObject.mAxes, Axes, sizeof(Axes));
}
}  // namespace

void CDemoObjects::mfPlace(const SDemoLevel& Level, const THostVector<int>& Indices, const SRenderHostTable& Table,
                           float fTime)
{
    // Counted ahead so that mObjects is allocated once. An element that moved would break the
    // pointers in mAll and its own mpEntity, which points into the element itself.
    int nPlaced = 0;
    for (int nIndex : Indices)
        nPlaced += fRegistryModel(Table, nIndex) != nullptr;
    mObjects.assign(size_t(nPlaced), SDemoObject());
    mAll.clear();
    size_t n = 0;
    // Placement i belongs to Indices[i]. A model that is not in the registry is skipped without
    // using up an element, so n can fall behind i.
    for (size_t i = 0; i < Level.mModels.size() && i < Indices.size(); ++i)
    {
        void* pModel = fRegistryModel(Table, Indices[i]);
        if (!pModel)
            continue;
        SDemoObject& rSlot = mObjects[n++];
        std::memset(&rSlot, 0, sizeof(rSlot));
        const SDemoModelPlacement& Place = Level.mModels[i];
        rSlot.mpModel = pModel;
        rSlot.mObject.mnModel = uint8_t(Indices[i]);
        rSlot.mObject.mpEntity = rSlot.mEntity;
        std::memcpy(rSlot.mObject.mOrigin, Place.mOrigin, sizeof(Place.mOrigin));
        fSetYaw(rSlot.mObject, Place.mfYaw);
        // Starts the looping action at fTime in the object's own animation state, so two objects
        // with one model animate independently. mfAnimate later passes the same state to the
        // model.
        fCallSlot<int>(pModel, DEMO_MODEL_SLOT_PLAY_ACTION, static_cast<void*>(rSlot.mObject.mAnimState),
                       Place.mszAction, DEMO_PLAY_LOOP, 0, Place.mnLastKey, -1, -1, static_cast<const void*>(nullptr),
                       static_cast<void*>(nullptr), fTime);
        mAll.push_back({&rSlot.mObject, Place.mszModel});
    }
}

void CDemoObjects::mfAnimate(float fTime)
{
    // Goes through mObjects and not mList, so an object left out by mfSelect keeps its animation
    // in step for when it is listed again.
    for (SDemoObject& rSlot : mObjects)
        fCallSlot<int>(rSlot.mpModel, DEMO_MODEL_SLOT_UPDATE_TIME, static_cast<void*>(rSlot.mObject.mAnimState),
                       static_cast<void*>(rSlot.mEventContext), fTime);
}

void CDemoObjects::mfPlaceEffects(void* pRenderer, const SDemoLevel& Level)
{
    // One element more than the effects, the last being the sun's.
    mEffects.assign(Level.mEffects.size() + 1, CCObject());
    for (size_t i = 0; i < Level.mEffects.size(); ++i)
    {
        const SDemoEffectPlacement& Place = Level.mEffects[i];
        CCObject& rObject = mEffects[i];
        std::memset(&rObject, 0, sizeof(rObject));
        rObject.mpClientEffect = fCallSlot<SEffector*>(pRenderer, DEMO_SLOT_EFFECTOR_FOR_NAME, Place.mszEffector, -1,
                                                       DEMO_EFFECTOR_WORLD_EFFECT, 0);
        std::memcpy(rObject.mOrigin, Place.mOrigin, sizeof(Place.mOrigin));
        std::memcpy(rObject.mSourcePoint, Place.mOrigin, sizeof(Place.mOrigin));
        fSetYaw(rObject, 0.0f);
        // An effect the renderer has no effector for is not listed; its element stays unused.
        if (rObject.mpClientEffect)
            mAll.push_back({&rObject, Place.mszEffector});
    }
    CCObject& rSun = mEffects.back();
    std::memset(&rSun, 0, sizeof(rSun));
    // The sun is marked by its flag. Only the first two parts of its origin are set, and the third
    // stays 0 from the memset.
    rSun.mnFlags = COF_SUN;
    rSun.mOrigin[0] = Level.mSunOffset[0];
    rSun.mOrigin[1] = Level.mSunOffset[1];
    fSetYaw(rSun, 0.0f);
    mAll.push_back({&rSun, "sun"});
    mfSelect();
}

void CDemoObjects::mfPlaceBrushModels(const SDemoLevel& Level, const SWorldPackDesc& World,
                                      const THostVector<int>& Indices, const SRenderHostTable& Table)
{
    mBrushes.assign(Level.mBrushModels.size(), CCObject());
    for (size_t i = 0; i < Level.mBrushModels.size() && i < Indices.size(); ++i)
    {
        auto* pModel = static_cast<SDemoBrushModel*>(fRegistryModel(Table, Indices[i]));
        const SDemoBrushPlacement& Place = Level.mBrushModels[i];
        // Reads the number after the name's first character, so "*3" gives 3. Text without digits
        // gives 0, which the next test refuses together with numbers past the world's models.
        const int nSubmodel = std::atoi(Place.mszModel + 1);
        if (!pModel || nSubmodel < 1 || size_t(nSubmodel) >= World.mModels.size())
            continue;
        const SWorldFileModel& Record = World.mModels[size_t(nSubmodel)];
        float fSquares = 0.0f;
        for (int a = 0; a < 3; ++a)
        {
            // Written into the registry's own model, not a copy, so whatever else uses that index
            // sees these bounds and surfaces too.
            pModel->mMins[a] = Record.mMins[a];
            pModel->mMaxs[a] = Record.mMaxs[a];
            // Takes the farther bound on each axis, so the radius reaches the box corner farthest
            // from the origin: mins (-3, -4, 0) and maxs (2, 4, 12) give 3, 4, 12 and a radius of
            // 13.
            const float fFar = std::max(std::fabs(Record.mMins[a]), std::fabs(Record.mMaxs[a]));
            fSquares += fFar * fFar;
        }
        pModel->mfRadius = std::sqrt(fSquares);
        pModel->mnFirstSurface = Record.mnFirstSurface;
        pModel->mnSurfaces = Record.mnSurfaces;
        CCObject& rObject = mBrushes[i];
        std::memset(&rObject, 0, sizeof(rObject));
        rObject.mnModel = uint8_t(Indices[i]);
        // Plain identity rows, not the same as fSetYaw at 0, whose second row is (0, -1, 0).
        const float Axes[3][3] = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};
        std::memcpy(rObject.mAxes, Axes, sizeof(Axes));
        if (Place.mbPortalCamera)
        {
            // Only a portal camera carries a view point and angles; for other brush models these
            // and the flags stay 0.
            rObject.mnFlags = COF_PORTALCAMERA;
            std::memcpy(rObject.mSourcePoint, Place.mCameraOrigin, sizeof(Place.mCameraOrigin));
            std::memcpy(rObject.mCameraAngles, Place.mCameraAngles, sizeof(Place.mCameraAngles));
        }
        mAll.push_back({&rObject, Place.mszModel});
    }
    mfSelect();
}

void CDemoObjects::mfSelect(const char* szLeftOut)
{
    // Rebuilt from mAll in its order, so a later call with null brings back what was left out.
    // Tags are compared as text: all objects with that tag go, and an unknown tag removes nothing.
    mList.clear();
    for (const STagged& Tagged : mAll)
        if (!szLeftOut || std::strcmp(Tagged.mszTag, szLeftOut) != 0)
            mList.push_back(Tagged.mpObject);
}
