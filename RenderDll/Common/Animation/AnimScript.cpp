// The animation script compiler (".zms" text).
#include <cstdlib>
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "Core/ScriptText.h"
#include "RenderDll/Common/Animation/AnimBuild.h"
#include "RenderDll/Common/Animation/AnimPlayback.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/Motion/MotionModel.h"
#include "platform/crt/Crt.h"

namespace
{
// Ids start at 1 because 0 marks the end of each token table and fReadBody runs only while the id
// is above 0.
enum
{
    TOP_STARTSCRIPT = 1,
    TOP_ENDSCRIPT,
    TOP_ACTION,
    TOP_VERSION,
    TOP_ALIASES,
};
const SScriptToken gTopTokens[] = {
    {TOP_STARTSCRIPT, ".StartScript"}, {TOP_ENDSCRIPT, ".EndScript"}, {TOP_ACTION, ".Action"},
    {TOP_VERSION, "Version"},          {TOP_ALIASES, "Aliases"},      {0, nullptr},
};

enum
{
    ACT_INPUT = 1,
    ACT_BONE,
};
const SScriptToken gActionTokens[] = {{ACT_INPUT, "Input"}, {ACT_BONE, "Bone"}, {0, nullptr}};
const SScriptToken gInputTokens[] = {{1, "Var"}, {0, nullptr}};
const SScriptToken gBoneTokens[] = {{1, "KeyFrame"}, {0, nullptr}};

// The values only tie gKeyTokens to the switch in mfKeyStatement; they must stay positive and
// distinct, or fReadBody would stop at the statement.
enum
{
    KEY_ROTX = 2,
    KEY_ROTY,
    KEY_ROTZ,
    KEY_ROT,
    KEY_TRANSX,
    KEY_TRANSY,
    KEY_TRANSZ,
    KEY_TRANS,
    KEY_SPLINE,
    KEY_SMOOTH,
    KEY_DISABLE,
    KEY_ENABLE,
    KEY_EFFECTORNUM,
    KEY_EFFECTORNAME,
};
const SScriptToken gKeyTokens[] = {
    {KEY_ROTX, "RotX"},
    {KEY_ROTY, "RotY"},
    {KEY_ROTZ, "RotZ"},
    {KEY_ROT, "Rot"},
    {KEY_TRANSX, "TransX"},
    {KEY_TRANSY, "TransY"},
    {KEY_TRANSZ, "TransZ"},
    {KEY_TRANS, "Trans"},
    {KEY_SPLINE, "Spline"},
    {KEY_SMOOTH, "Smooth"},
    {KEY_DISABLE, "Disable"},
    {KEY_ENABLE, "Enable"},
    {KEY_EFFECTORNUM, "EffectorNum"},
    {KEY_EFFECTORNAME, "EffectorName"},
    {0, nullptr},
};

enum
{
    ALS_ALIAS = 1,
    ALS_GROUP,
};
const SScriptToken gAliasesTokens[] = {{ALS_ALIAS, "Alias"}, {ALS_GROUP, "Group"}, {0, nullptr}};

// These ids also index szMissing in mfGroup, so a new or moved entry needs the same change in that
// array.
enum
{
    GRP_ALIAS = 1,
    GRP_BONE,
    GRP_TAKEDAMAGE,
    GRP_TYPE,
};
const SScriptToken gGroupTokens[] = {
    {GRP_ALIAS, "Alias"}, {GRP_BONE, "Bone"}, {GRP_TAKEDAMAGE, "TakeDamage"}, {GRP_TYPE, "Type"}, {0, nullptr},
};

// White space as the tokenizer sees it: a space, or a byte below 32 read as signed.
bool fIsSpace(char c) { return c == ' ' || (c != 0 && static_cast<signed char>(c) < 32); }

// Cuts the next white-space separated word out of *ppText; null when none is left.
char* fNextWord(char** ppText)
{
    // Works on a copy of the position, so *ppText stays where it was when only white space is
    // left. "12.5 Speed" yields "12.5" and leaves *ppText at "Speed".
    char* p = *ppText;
    while (*p && fIsSpace(*p))
        ++p;
    if (!*p)
        return nullptr;
    char* szWord = p;
    while (*p && !fIsSpace(*p))
        ++p;
    // The position moves past the cut only when a space ended the word. At the end of the text it
    // stays on the terminator, so the next call returns null instead of reading beyond the buffer.
    if (*p)
        *p++ = 0;
    *ppText = p;
    return szWord;
}

// Reads the statements of a body until its end or a word that is not in the table.
template <class TfHandle>
void fReadBody(char* szBody, const SScriptToken* pTable, TfHandle&& fHandle)
{
    // A statement without a body has nothing to read, so callers pass their data on without
    // testing it.
    if (!szBody)
        return;
    char* p = szBody;
    char* szName = nullptr;
    char* szData = nullptr;
    int nId;
    while ((nId = fScriptGetObject(&p, pTable, &szName, &szData)) > 0)
    {
        // A handler that returns false abandons the rest of this body only; the enclosing body
        // goes on as its own handler decides.
        if (!fHandle(nId, szName, szData))
            return;
    }
}

// One run over a script. mfCompile walks the top level and hands each block to mfAction or
// mfAliases, which descend through nested fReadBody calls, each handler getting the name and data
// of one statement. Results go into the animation and its model, with memory drawn from mMemory,
// so the compiler itself keeps nothing. The model may be null: bone lookups then fail and alias
// groups are dropped.
class CMScriptCompiler
{
public:
    CMScriptCompiler(CMAnimation& Anim, CMotionMemory& Memory) : mAnim(Anim), mpModel(Anim.mpModel), mMemory(Memory) {}

    int mfCompile(char* szText);
    const char* mfModelName() const { return mpModel ? mpModel->mszName : ""; }

private:
    void mfAction(const char* szName, char* szBody);
    void mfAliases(char* szBody);
    // Gives -1 without a model, so code that runs after a successful lookup may dereference
    // mpModel.
    int mfFindBone(const char* szName) const { return mpModel ? mpModel->mfFindBone(szName) : -1; }
    void mfParam(SMAction* pAction, const char* szName, char* szValue);
    void mfTrack(SMAction* pAction, const char* szBone, char* szBody);
    void mfKeyStatement(SMKey& rKey, int nId, const char* szData, int nBone, const char* szBone);
    bool mfGroup(SMAliasGroup* pGroup, int nId, const char* szData);

    CMAnimation& mAnim;
    CRModelMotion* mpModel;
    CMotionMemory& mMemory;
};

void CMScriptCompiler::mfAction(const char* szName, char* szBody)
{
    // Without a record the whole block is skipped. If memory is the cause, the loop condition in
    // mfCompile then ends the script.
    SMAction* pAction = fMNewAction(mMemory, mAnim, szName);
    if (!pAction)
        return;
    fReadBody(szBody, gActionTokens, [&](int nId, char* szItem, char* szData) {
        if (nId == ACT_INPUT)
        {
            // The name and id of the Input statement are not used; each Var inside it brings its
            // own name. The handler returns true even when mfParam rejects a value, so one bad Var
            // does not hide the ones after it.
            fReadBody(szData, gInputTokens, [&](int, char* szVar, char* szValue) {
                mfParam(pAction, szVar, szValue);
                return true;
            });
        }
        else
        {
            mfTrack(pAction, szItem, szData);
        }
        return true;
    });
}

// The type of a parameter follows from how its default is written, tested in this order: a leading
// quote makes a string, a '.' a float, an 'x' a hexadecimal integer, anything else a decimal
// integer. So 2.0 is a float, 2 an integer and 0x1F the integer 31.
void CMScriptCompiler::mfParam(SMAction* pAction, const char* szName, char* szValue)
{
    if (!szValue)
        return;
    char* p = szValue;
    char* szFirst = fNextWord(&p);
    if (!szFirst)
        return;
    const char* szSecond = fNextWord(&p);
    if (!szName)
        szName = "";
    // A declaration of a single word takes the parameter's own name as its second word.
    if (!szSecond)
        szSecond = szName;
    // Zeroed first, so a string default that is just one quote character stays null.
    UMParamValue Default = {};
    int nType;
    if (szFirst[0] == '"')
    {
        nType = MPARAM_STRING;
        const size_t nLength = std::strlen(szFirst);
        if (nLength > 1)
        {
            // The last character is dropped as the closing quote and the first is stepped over:
            // "walk" with its quotes has length 6, index 5 becomes the terminator and the value
            // starts at index 1. It still points into the script text here.
            szFirst[nLength - 1] = 0;
            Default.mszValue = szFirst + 1;
        }
    }
    else if (std::strchr(szFirst, '.'))
    {
        nType = MPARAM_FLOAT;
        Default.mfValue = fScriptGetFloat(szFirst);
    }
    else if (std::strchr(szFirst, 'x'))
    {
        nType = MPARAM_INT;
        // Read as unsigned so that masks using the top bit survive: 0xFFFFFFFF becomes -1, where
        // strtol would clamp it to 0x7FFFFFFF on platforms with a 32-bit long.
        Default.mnValue = static_cast<int32_t>(std::strtoul(szFirst, nullptr, 16));
    }
    else
    {
        nType = MPARAM_INT;
        Default.mnValue = static_cast<int32_t>(std::strtol(szFirst, nullptr, 10));
    }
    fMAddParam(mMemory, pAction, szName, szSecond, nType, Default);
}

void CMScriptCompiler::mfTrack(SMAction* pAction, const char* szBone, char* szBody)
{
    if (!szBone)
        szBone = "";
    SMTrack* pTrack = fMSetBoneTrack(mMemory, mpModel, pAction, szBone);
    if (!pTrack)
        return;
    // One key serves the whole track and is not cleared between frames, so a KeyFrame states only
    // what changes. After Rot 10 20 30 in one frame, a later frame with just RotX 15 is stored
    // with angles -15, 20, -30.
    SMKey Key = {};
    fReadBody(szBody, gBoneTokens, [&](int, char* szFrame, char* szKeys) {
        // A KeyFrame without a number counts as frame 0.
        const int nFrame = szFrame ? fScriptGetInt(szFrame) : 0;
        fReadBody(szKeys, gKeyTokens, [&](int nId, char*, char* szData) {
            mfKeyStatement(Key, nId, szData, pTrack->mnBone, szBone);
            return true;
        });
        fMStoreKey(mMemory, pTrack, nFrame, Key, 5, szBone);
        return true;
    });
    fMFinishTrack(mMemory, pTrack);
}

// Converts script axes to key axes. Rotations about X and Z change sign. Translations also change
// place: script X goes negated to slot 1, Y to slot 2, Z negated to slot 0, each times the scale.
// With a scale of 2, Trans 1 2 3 becomes mTrans -6, -2, 4.
void CMScriptCompiler::mfKeyStatement(SMKey& rKey, int nId, const char* szData, int nBone, const char* szBone)
{
    // Stored keys are already in scaled units, so mfSetModel has to set the scale before a script
    // is compiled.
    const float s = mAnim.mfScale;
    float v[3];
    switch (nId)
    {
    case KEY_ROTX:
        rKey.mAngles[0] = -fScriptGetFloat(szData);
        break;
    case KEY_ROTY:
        rKey.mAngles[1] = fScriptGetFloat(szData);
        break;
    case KEY_ROTZ:
        rKey.mAngles[2] = -fScriptGetFloat(szData);
        break;
    case KEY_ROT:
        // Without all three values the statement is ignored: the ones not
        // read would have no value.
        if (fScriptGetVector(szData, v) != 3)
            break;
        rKey.mAngles[0] = -v[0];
        rKey.mAngles[1] = v[1];
        rKey.mAngles[2] = -v[2];
        break;
    case KEY_TRANSX:
        rKey.mTrans[1] = -fScriptGetFloat(szData) * s;
        break;
    case KEY_TRANSY:
        rKey.mTrans[2] = fScriptGetFloat(szData) * s;
        break;
    case KEY_TRANSZ:
        rKey.mTrans[0] = -fScriptGetFloat(szData) * s;
        break;
    case KEY_TRANS:
        if (fScriptGetVector(szData, v) != 3)
            break;
        rKey.mTrans[1] = -v[0] * s;
        rKey.mTrans[2] = v[1] * s;
        rKey.mTrans[0] = -v[2] * s;
        break;
    case KEY_SPLINE:
    case KEY_SMOOTH:
    {
        // The bit is cleared as well as set because the key carries over: once switched on it
        // holds for the following frames until a statement turns it off. Disable and Enable work
        // the same way on MKEY_HIDDEN.
        const uint32_t nBit = nId == KEY_SPLINE ? MKEY_SPLINE : MKEY_SMOOTH;
        if (fScriptGetBool(szData))
            rKey.mnFlags |= nBit;
        else
            rKey.mnFlags &= ~nBit;
        break;
    }
    case KEY_DISABLE:
        rKey.mnFlags |= MKEY_HIDDEN;
        break;
    case KEY_ENABLE:
        rKey.mnFlags &= ~MKEY_HIDDEN;
        break;
    case KEY_EFFECTORNUM:
        if (!szData)
        {
            gHost.mConsole->mfLog(3, "Missing EffectorNum argument for animation script\n");
            break;
        }
        // The mask keeps the number out of the flag bits that start at 0x100; 300 would contribute
        // 44.
        rKey.mnFlags |= static_cast<uint32_t>(fScriptGetInt(szData)) & MKEY_SKINMASK;
        break;
    case KEY_EFFECTORNAME:
    {
        if (!szData)
        {
            gHost.mConsole->mfLog(3, "Missing EffectorName argument for bone '%s' in animation script\n", szBone);
            break;
        }
        const SMBone* pBone = mAnim.mfBone(nBone);
        int nSkin = -1;
        // Stops at the first skin whose effector name matches, ignoring case. An unknown bone
        // skips the loop and ends in the same message as an unknown name.
        for (int i = 0; pBone && i < pBone->mSkins.mnUse && nSkin < 0; ++i)
        {
            const SEffector* pSkin = pBone->mSkins.mpData[i];
            if (pSkin && _stricmp(pSkin->mszName, szData) == 0)
                nSkin = i;
        }
        if (nSkin < 0)
        {
            gHost.mConsole->mfLog(3, "Can't find Effector '%s' for bone '%s' in animation script\n", szData, szBone);
            break;
        }
        rKey.mnFlags |= static_cast<uint32_t>(nSkin) & MKEY_SKINMASK;
        break;
    }
    default:
        break;
    }
}

// Errors differ in reach. An alias with a missing part or an unknown bone, or a group without a
// body, ends the whole Aliases block, while a group that fails inside its body is deleted alone
// and reading goes on.
void CMScriptCompiler::mfAliases(char* szBody)
{
    fReadBody(szBody, gAliasesTokens, [&](int nId, char* szName, char* szData) {
        if (nId == ALS_ALIAS)
        {
            if (!szName || !szData)
            {
                gHost.mConsole->mfLog(3, "Missing alias parameters in script for model <%s>\n", mfModelName());
                return false;
            }
            const int nBone = mfFindBone(szData);
            if (nBone < 0)
            {
                gHost.mConsole->mfLog(3, "Can't find bone '%s' for alias '%s' (Model: '%s')\n", szData, szName,
                                      mfModelName());
                return false;
            }
            // The bone was found, which proves that mpModel is not null.
            fMAddAlias(mMemory, *mpModel, szName, nBone);
            return true;
        }
        if (!szData)
        {
            gHost.mConsole->mfLog(3, "Missing Group parameters in script for model <%s>\n", mfModelName());
            return false;
        }
        SMAliasGroup* pGroup = mMemory.mfNew<SMAliasGroup>();
        if (!pGroup)
            return false;
        // Starts true, so a group with an empty body counts as complete and is added without
        // bones.
        bool bComplete = true;
        fReadBody(szData, gGroupTokens, [&](int nItem, char*, char* szValue) {
            // fReadBody returns nothing, so the outcome is kept outside the handler: it decides
            // below whether the group goes to the model or is deleted.
            bComplete = mfGroup(pGroup, nItem, szValue);
            return bComplete;
        });
        if (bComplete && mpModel)
            fMAddGroup(mMemory, *mpModel, pGroup);
        else
            fMDeleteGroup(pGroup);
        return true;
    });
}

// One statement of a group; false when it drops the group.
bool CMScriptCompiler::mfGroup(SMAliasGroup* pGroup, int nId, const char* szData)
{
    // Indexed by the GRP_ id; entry 0 is a filler because the ids begin at 1.
    static const char* const szMissing[] = {
        nullptr,
        "Missing 'alias name' parameters in script for model <%s>\n",
        "Missing 'bone name' parameters in script for model <%s>\n",
        "Missing 'TakeDamage' parameters in script for model <%s>\n",
        "Missing 'Type' parameters in script for model <%s>\n",
    };
    if (!szData)
    {
        gHost.mConsole->mfLog(3, szMissing[nId], mfModelName());
        return false;
    }
    switch (nId)
    {
    case GRP_ALIAS:
        fMCopyName(pGroup->mszName, sizeof(pGroup->mszName), szData);
        return true;
    case GRP_BONE:
    {
        const int nBone = mfFindBone(szData);
        if (nBone < 0)
        {
            gHost.mConsole->mfLog(3, "Can't find bone '%s'(Model: '%s')\n", szData, mfModelName());
            return false;
        }
        // A failed append drops the group, so the model does not receive one that lacks some of
        // its bones.
        return mMemory.mfAppend(pGroup->mBones, nBone);
    }
    case GRP_TAKEDAMAGE:
        pGroup->mfDamageFactor = fScriptGetFloat(szData);
        return true;
    default:
        pGroup->mnType = fMAliasGroupType(szData);
        return true;
    }
}
// The statements of the top level; stops when the load is out of memory.
int CMScriptCompiler::mfCompile(char* szText)
{
    char* p = szText;
    char* szName = nullptr;
    char* szData = nullptr;
    bool bStarted = false;
    while (!mMemory.mfOut())
    {
        const int nId = fScriptGetObject(&p, gTopTokens, &szName, &szData);
        if (nId == SCRIPT_END_OF_TEXT)
            return 1;
        // Everything before .StartScript is skipped. A text that never has it runs to its end and
        // returns 1 with nothing compiled.
        if (!bStarted)
        {
            bStarted = nId == TOP_STARTSCRIPT;
            continue;
        }
        switch (nId)
        {
        case TOP_ENDSCRIPT:
            return 1;
        case TOP_VERSION:
        {
            const float fVersion = fScriptGetFloat(szData);
            // The test is exact, which works because 1.0 has an exact float form. It applies only
            // where a Version statement stands: a script without one is accepted.
            if (fVersion != 1.0f)
            {
                gHost.mConsole->mfLog(5, "Anim Script version (%f) must be %f\n", static_cast<double>(fVersion), 1.0);
                return 0;
            }
            break;
        }
        case TOP_ACTION:
            mfAction(szName, szData);
            break;
        case TOP_ALIASES:
            mfAliases(szData);
            break;
        default:
            break;
        }
    }
    // Reached only when the loop condition fails, that is when memory has run out.
    return 0;
}

}  // namespace

// Returns 1 on success, and also for a null text, which counts as nothing to do. The model must be
// set beforehand, since the compiler copies the pointer when it is built.
int CMAnimation::mfCompileScript(char* szText)
{
    GUARDED_BEGIN
    if (!szText)
        return 1;
    // Declared before the compiler, which keeps a reference to its mMemory and so must not outlive
    // it.
    CMAnimLoad Load(*this);
    CMScriptCompiler Compiler(*this, Load.mMemory);
    const int nResult = Compiler.mfCompile(szText);
    // The compiler's own result counts only when mfEnd succeeds; otherwise the caller gets 0.
    return Load.mfEnd("Out of memory in script for model <%s>\n", Compiler.mfModelName()) ? nResult : 0;
    GUARDED_END("CMAnimation::mfCompileScript")
}
