// The system effectors: "<default>" and the scripts that declare world-wide
// data, built when the manager starts and again when the backend rebuilds
// its defaults.
#include <cstdio>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"

namespace
{
constexpr int LOG_PROGRESS = 4;
constexpr int MAX_SYSTEM_NAME = 32;

// Progress lines are written during the first build only.
void fProgress(const char* szText)
{
    if (!gEfQuiet)
        gHost.mConsole->mfLog(LOG_PROGRESS, "%s", szText);
}

// A script compiled: not a texture-only effector, and not the "<default>"
// a full registry answers with.
bool fCompiled(const SEffector* pEffector)
{
    return pEffector && pEffector != gEfManager.mpDefaultEffector &&
           !(pEffector->mnFlags & EF_NOSCRIPT);
}

void fResult(bool bOk) { fProgress(bOk ? "Ok.\n" : "Fail.\n"); }
}  // namespace

void CEffector::mfCompileSystemEffectors()
{
    GUARDED_BEGIN
    fProgress("Construct Effector '<default>'...");
    mfBuildDefaultEffector();
    fProgress("Ok.\n");

    for (const char* szName : {"SunFlares", "Orients", "LightStyles"})
    {
        char szLine[64];
        snprintf(szLine, sizeof(szLine), "Compile System Effector '%s'...", szName);
        fProgress(szLine);
        fResult(fCompiled(mfForName(szName, ELM_None, EFK_System, 0)));
    }

    fProgress("Compile System Effector 'Procedures'...");
    if (!fCompiled(mfForName("Procedures", ELM_None, EFK_System, 0)))
    {
        fProgress("Fail.\n");
    }
    else
    {
        int k = 1;
        char szName[MAX_SYSTEM_NAME];
        for (;; ++k)
        {
            snprintf(szName, sizeof(szName), "Procedures%d", k);
            if (!fCompiled(mfForName(szName, ELM_None, EFK_System, 0)))
                break;
        }
        char szLine[64];
        snprintf(szLine, sizeof(szLine), "Ok (%d Files).\n", k);
        fProgress(szLine);
    }

    fProgress("Compile System Effector 'Materials'...");
    fResult(fCompiled(mfForName("Materials", ELM_None, EFK_System, 0)));

    fProgress("Compile Default Model Effector (\"Models/<Default>\")...");
    mpDefaultModelEffector = mfForName("Models/<Default>", ELM_None, EFK_MotionSkin, 0);
    fResult(fCompiled(mpDefaultModelEffector));
    fProgress("\n");

    gEfQuiet = 1;
    mbInited = 1;
    GUARDED_END("CEffector::mfCompileSystemEffectors")
}
