// The host's objects of the demo level, as the host keeps them for its
// views: one per placed model, each with its entity record and animation
// state, playing its looping action through the model's own slots; one per
// placed effect, carrying the effector whose client effect it shows; and
// the sun.
#pragma once

#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "host/HostMalloc.h"
#include "tools/demo/DemoLevel.h"
#include "tools/world/WorldPackWriter.h"

class CDemoObjects
{
public:
    // One object for each placement whose model loaded (its registry index
    // in Indices, 0 when it did not); each starts its action at fTime.
    void mfPlace(const SDemoLevel& Level, const THostVector<int>& Indices, const SRenderHostTable& Table,
                 float fTime);
    // Adds the level's effect objects and the sun: each effect's effector
    // comes from the renderer's slot 61 (an effect it gives no effector
    // for is left out). Call after mfPlace.
    void mfPlaceEffects(void* pRenderer, const SDemoLevel& Level);
    // Adds an object for each of the level's submodels that loaded (their
    // registry indices in Indices, 0 when not), at the world's origin (a
    // portal camera with its camera's place and angles), after filling each
    // submodel's record from the world's submodel records.
    void mfPlaceBrushModels(const SDemoLevel& Level, const SWorldPackDesc& World, const THostVector<int>& Indices,
                            const SRenderHostTable& Table);
    // Every object's animation moved on to fTime.
    void mfAnimate(float fTime);

    // The objects of a view: all of them, or all but those tagged szLeftOut
    // (a model's, an effector's or a submodel's name, or "sun").
    void mfSelect(const char* szLeftOut = nullptr);
    int mfCount() const { return int(mList.size()); }
    CCObject** mfList() { return mList.empty() ? nullptr : mList.data(); }

private:
    static constexpr int ENTITY_SIZE = 0x400;
    static constexpr int EVENT_CONTEXT_SIZE = 256;
    struct SDemoObject
    {
        CCObject mObject;
        uint8_t mEntity[ENTITY_SIZE];
        uint8_t mEventContext[EVENT_CONTEXT_SIZE];  // handed to the model's time slots
        void* mpModel;
    };

    struct STagged
    {
        CCObject* mpObject;
        const char* mszTag;
    };

    THostVector<SDemoObject> mObjects;  // sized once: the list points into it
    THostVector<CCObject> mEffects;     // sized once, as well
    THostVector<CCObject> mBrushes;     // sized once, as well
    THostVector<STagged> mAll;
    THostVector<CCObject*> mList;
};
