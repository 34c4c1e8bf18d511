// A description of a model's animations (actions with parameters and bone
// tracks, aliases, alias groups) from which the fixture writers produce an
// animation script (.zms) or a compiled animation pack (.zma) with the same
// content. Angles and translations are given as the files hold them.
#pragma once

#include <string>
#include <vector>

struct SAnimKeyDesc
{
    int mnFrame = 0;
    float mRot[3] = {};    // degrees
    float mTrans[3] = {};
    bool mbSpline = false;
    bool mbSmooth = false;
    bool mbHidden = false;
    int mnSkin = 0;  // 0..255
};

struct SAnimTrackDesc
{
    std::string mBone;
    std::vector<SAnimKeyDesc> mKeys;
};

enum EAnimParamType
{
    eAnimParamFloat = 0,
    eAnimParamInt = 1,
    eAnimParamString = 2,
};

struct SAnimParamDesc
{
    std::string mName;
    EAnimParamType meType = eAnimParamFloat;
    float mfValue = 0.0f;
    int mnValue = 0;
    std::string mText;
    std::string mWord;  // empty: the name
};

struct SAnimActionDesc
{
    std::string mName;
    std::vector<SAnimParamDesc> mParams;
    std::vector<SAnimTrackDesc> mTracks;
};

struct SAnimAliasDesc
{
    std::string mName;
    std::string mBone;
};

struct SAnimGroupDesc
{
    std::string mName;
    std::vector<std::string> mBones;
    float mfDamage = 0.0f;
    std::string mType;
};

struct SAnimDesc
{
    float mfVersion = 1.0f;
    std::vector<SAnimActionDesc> mActions;
    std::vector<SAnimAliasDesc> mAliases;
    std::vector<SAnimGroupDesc> mGroups;
};

SAnimParamDesc fAnimFloatParam(const std::string& Name, float fValue, const std::string& Word = "");
SAnimParamDesc fAnimIntParam(const std::string& Name, int nValue, const std::string& Word = "");
SAnimParamDesc fAnimStringParam(const std::string& Name, const std::string& Text, const std::string& Word = "");
// A key with rotation and translation only.
SAnimKeyDesc fAnimKey(int nFrame, float fRotX, float fRotY, float fRotZ, float fX = 0.0f, float fY = 0.0f,
                      float fZ = 0.0f);
