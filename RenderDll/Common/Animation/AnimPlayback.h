// CMAnimation: the actions of one motion model, played on a caller-owned
// animation state of four channels. Each channel steps the keys of its
// action's driving track (the track of bone 0) with the clock, calls the
// host back through its AI table and callback, and mixes into the bones'
// animated values by its blend mode when the state is evaluated.
#pragma once

#include <cstdint>

#include "RenderDll/Common/Animation/AnimRecords.h"
#include "Shared/TArray.h"

class CRModelMotion;
struct SMBone;

class CMAnimation
{
public:
    CMAnimation() = default;
    ~CMAnimation();
    CMAnimation(const CMAnimation&) = delete;
    CMAnimation& operator=(const CMAnimation&) = delete;

    // The model whose bones are animated, and its scale (keys are scaled on load).
    void mfSetModel(CRModelMotion* pModel, float fScale);
    // Deletes every action with its parameters, tracks and keys.
    void mfFreeActions();
    // The action of that name (case ignored), or null.
    SMAction* mfFindAction(const char* szName) const;

    // Playback. The state must be bound (mfSetState) before a channel is opened.
    SMAnimChannel* mfOpenAction(const char* szName, uint32_t nFlags);
    int mfStartAction(float* pPosition, SMAnimChannel* pChannel, float fTime);
    void mfSetStartKey(float* pPosition);
    // bActionTime: event callbacks find the action's elapsed time at byte 236
    // of the context.
    int mfUpdateTime(float fTime, void* pContext, float* pPosition, bool bActionTime = false);
    int mfStepForward(SMTrack* pTrack, float* pPosition);
    int mfStepBackward(SMTrack* pTrack, float* pPosition);
    int mfFireEvents(int nKey, float* pPosition);
    void mfInterpolateRoot(SMTrack* pTrack, float fTime);
    void mfInterpolate(SMTrack* pTrack, float fTime, int nCounter, int nMode);
    int mfGetState(SMAnimState* pState, float fTime);
    int mfSetState(SMAnimState* pState, int nEvaluate);
    int mfSetStateTime(SMAnimState* pState, int nEvaluate, float fTime);
    int mfStopAll();
    int mfParseParam(const SMParam* pRecord, SMAnimChannel* pChannel);

    // Loading: an animation script (writable, NUL-terminated text; cut in
    // place) or a compiled animation pack.
    int mfCompileScript(char* szText);
    int mfLoadBinary(const char* szPath);

    // The action a channel plays, or null when it is free or names no action.
    SMAction* mfChannelAction(const SMAnimChannel& Channel) const;
    // The bone of that number, or null.
    SMBone* mfBone(int nBone) const;

    TArray<SMAction*> mActions;
    SMAnimState* mpState = nullptr;
    float mfCurTime = 0.0f;
    SMAnimChannel* mpCurChannel = nullptr;
    int32_t mnChannelCount = 0;
    void* mpContext = nullptr;
    float mfEvalTime = 0.0f;
    CRModelMotion* mpModel = nullptr;
    float mfScale = 1.0f;
    bool mbActionTime = false;

private:
    struct SSaved;
    int mfStep(SMTrack* pTrack, float* pPosition, bool bBackward);
    int mfStepSameKey(SMTrack* pTrack, float* pPosition);
    void mfApplyDrivingKey(const SMTrack* pTrack, const SMKey& Key);
    void mfSave(SSaved& rSaved) const;
    void mfRestore(const SSaved& Saved);
    int mfCallHost(SMAnimChannel* pChannel, TfMAnimEvent pfEvent, TfMAnimMove pfMove, float* pMotion);
    void mfEvaluateChannel(SMAction* pAction, SMAnimChannel& Channel, int nCounter, bool bStamp);
};

// Byte offset in the callback context of the elapsed action time.
constexpr int MANIM_CONTEXT_ACTION_TIME = 236;
// Blend modes 6 and 7 measure their ramp in frames of 1/33 s.
constexpr float MANIM_RAMP_RATE = 30.30303f;

// The driving track of an action (the track of bone 0) when it has keys, else null.
SMTrack* fMDrivingTrack(const SMAction* pAction);
// Key i of a track, i held inside its keys (the track has keys).
SMKey* fMKeyAt(const SMTrack* pTrack, int nIndex);
// The key a channel stops at in a track with keys: forward, an end key of 0
// (or one past the track) is the last key.
int fMEndKey(const SMAnimChannel& Channel, const SMTrack* pTrack);
// Moves angle b by 360 when it lies more than 120 degrees above a (down) or
// below it (up): 0 to 130 becomes 0 to -230, 170 to -170 becomes 170 to 190.
float fMWrapAngle(float a, float b);
