/*
 * Builds parameter and key records for a description, setting each parameter's type together with
 * the one value field that the writers read for that type.
 */
#include "tools/anims/AnimDesc.h"

SAnimParamDesc fAnimFloatParam(const std::string& Name, float fValue, const std::string& Word)
{
    SAnimParamDesc Param;
    Param.mName = Name;
    Param.meType = eAnimParamFloat;
    Param.mfValue = fValue;
    // An empty word stands for the name: the pack writer stores the name instead, and the script
    // writer leaves the word out.
    Param.mWord = Word;
    return Param;
}

SAnimParamDesc fAnimIntParam(const std::string& Name, int nValue, const std::string& Word)
{
    SAnimParamDesc Param;
    Param.mName = Name;
    Param.meType = eAnimParamInt;
    Param.mnValue = nValue;
    Param.mWord = Word;
    return Param;
}

SAnimParamDesc fAnimStringParam(const std::string& Name, const std::string& Text, const std::string& Word)
{
    SAnimParamDesc Param;
    Param.mName = Name;
    Param.meType = eAnimParamString;
    Param.mText = Text;
    Param.mWord = Word;
    return Param;
}

SAnimKeyDesc fAnimKey(int nFrame, float fRotX, float fRotY, float fRotZ, float fX, float fY, float fZ)
{
    // The flags stay false and the skin 0 unless the caller sets them on the result.
    SAnimKeyDesc Key;
    Key.mnFrame = nFrame;
    Key.mRot[0] = fRotX;
    Key.mRot[1] = fRotY;
    Key.mRot[2] = fRotZ;
    Key.mTrans[0] = fX;
    Key.mTrans[1] = fY;
    Key.mTrans[2] = fZ;
    return Key;
}
