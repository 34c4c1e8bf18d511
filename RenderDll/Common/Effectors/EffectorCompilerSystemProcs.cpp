// The TexProcedure section: creates (or finds again) a texture procedure of
// a class by name and hands it its parameter block.
#include <cstring>

#include "Core/Guard.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorCompilerText.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/ProcTextures/TexProcedure.h"

namespace
{
constexpr int MAX_PROC_TEXT = 128;  // "class::name", terminator included
}  // namespace

void CEffector::mfCompileTexProcedure(SEffector* pEffector, const char* szText, char* szData)
{
    GUARDED_BEGIN
    if (!(pEffector->mnFlags & EF_TEXPROCS))
    {
        pEffector->mnFlags |= EF_TEXPROCS | EF_TEXPROCS2;
        if (gHost.mEditorMode)
        {
            pEffector->mnTessSize = CTexProcedure::mProcs.mnUse;
            pEffector->mnNumDeforms = 0;
        }
    }
    if (fEfIsEmpty(szText))
    {
        fEfWarn("missing TexProcedure name in Procedures Effector (skipping)!\n");
        return;
    }

    // Split a private copy at the colons: class, then name.
    char szCopy[MAX_PROC_TEXT];
    size_t nLength = strlen(szText);
    if (nLength >= sizeof(szCopy))
        nLength = sizeof(szCopy) - 1;
    memcpy(szCopy, szText, nLength);
    szCopy[nLength] = 0;
    char* szClass = szCopy;
    char* szColon = strchr(szCopy, ':');
    char* szName = nullptr;
    if (szColon)
    {
        *szColon = 0;
        szName = szColon + 1;
        while (*szName == ':')
            ++szName;
        if (char* szEnd = strchr(szName, ':'))
            *szEnd = 0;
    }
    if (!*szClass)
    {
        fEfWarn("unknown procedure class (%s) in Procedure Effector (skipping)!\n", szText);
        return;
    }
    if (!szName || !*szName)
    {
        fEfWarn("unknown procedure name for class (%s) in Procedure Effector (skipping)!\n",
                szClass);
        return;
    }

    CTexProcedure* pProc = CTexProcedure::mfCreate(szClass, szName);
    if (!pProc)
        return;
    // A section without a block loads the procedure's defaults.
    char szEmpty[1] = {0};
    pProc->mfLoad(szData ? szData : szEmpty);
    if (gHost.mEditorMode)
        pEffector->mnNumDeforms++;
    GUARDED_END("CEffector::mfCompileTexProcedure")
}
