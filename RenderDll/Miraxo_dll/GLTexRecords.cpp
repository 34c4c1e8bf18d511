// Texture records of the OpenGL driver: the slot choice of the named
// loaders and the records of gTextures.
#include <cstring>

#include "Core/HostTable.h"
#include "RenderDll/Miraxo_dll/GLTexShared.h"
#include "platform/crt/Crt.h"

namespace
{
// An unused record with the persistent flag still holds its slot, so an unrelated name cannot take
// it over.
bool fFreeForLoad(const STexPic* pTex) { return !pTex || (!pTex->mbUsed && !(pTex->mnFlags & GLTEXF_PERSISTENT)); }
}  // namespace

STexPicGL* fGLNewRecord()
{
    // The parentheses zero every field, so the buffer pointers start null and can be passed to
    // delete[].
    STexPicGL* pTex = new STexPicGL();
    if (pTex)
        pTex->mnLightmap = -1;
    return pTex;
}

void fGLCopyName(char* szDst, size_t nSize, const char* szSrc)
{
    // nSize must be at least 1, or nSize - 1 wraps around. A field of 64 keeps 63 characters and
    // the terminator.
    size_t n = strnlen(szSrc, nSize - 1);
    std::memcpy(szDst, szSrc, n);
    szDst[n] = 0;
}

bool fGLChooseNamedSlot(const char* szName, int nSlot, bool bProcedural, const char* szLoader, SGLSlot& Choice)
{
    // Names are compared as the record keeps them: cut to its field.
    char szKey[sizeof(STexPicGL::msFullName)];
    fGLCopyName(szKey, sizeof(szKey), szName);
    Choice = SGLSlot();
    if (nSlot >= 0)
    {
        if (nSlot >= MAX_TEXTURES)
        {
            gHost.mConsole->mfFatal("Error texture number for '%s'\n", szName);
            return false;
        }
        STexPicGL* pTex = fGLTex(gTextures[nSlot]);
        if (!pTex || !pTex->mbUsed)
        {
            // The count is raised to the slot, not past it; fGLCountSlot adds the slot itself once
            // the load ends. With 10 textures and slot 20 it becomes 20 here and 21 after the
            // load.
            if (gNumTextures < nSlot)
                gNumTextures = nSlot;
            Choice.mnSlot = nSlot;
            return true;
        }
        if (!_stricmp(pTex->msFullName, szKey))
        {
            Choice.mpInUse = pTex;
            return true;
        }
        gHost.mConsole->mfFatal("Error custom texture definition for '%s'\n", szName);
    }
    for (int i = 0; i < gNumTextures; ++i)
    {
        STexPicGL* pTex = fGLTex(gTextures[i]);
        if (!pTex || (bProcedural && !(pTex->mnFlags & GLTEXF_PROCEDURAL)) || _stricmp(pTex->msFullName, szKey))
            continue;
        // For a procedure load, a record in use but without indices cannot be drawn into, so its
        // slot is filled again instead of the record being returned.
        if (pTex->mbUsed && (!bProcedural || pTex->mpIndices))
            Choice.mpInUse = pTex;
        else
            Choice.mnSlot = i;
        return true;
    }
    int nFree = 0;
    // Without a hole in the table the loop stops at gNumTextures, the first slot past the counted
    // ones.
    while (nFree < gNumTextures && !fFreeForLoad(gTextures[nFree]))
        ++nFree;
    if (nFree >= MAX_TEXTURES)
    {
        gHost.mConsole->mfFatal("%s: too many textures", szLoader);
        return false;
    }
    Choice.mnSlot = nFree;
    return true;
}

STexPicGL* fGLTakeSlot(int nSlot)
{
    if (!gTextures[nSlot])
        gTextures[nSlot] = fGLNewRecord();
    return fGLTex(gTextures[nSlot]);
}

STexPicGL* fGLClaimNamedRecord(const char* szName, const SGLLoadName& Name, int nSlot, bool bProcedural,
                               const char* szLoader, SGLSlot& Choice)
{
    // A null result has two meanings, so callers must test Choice.mpInUse before treating it as a
    // failure.
    if (!fGLChooseNamedSlot(szName, nSlot, bProcedural, szLoader, Choice) || Choice.mpInUse)
        return nullptr;
    STexPicGL* pTex = fGLTakeSlot(Choice.mnSlot);
    if (!pTex)
        return nullptr;
    fGLCopyName(pTex->msName, sizeof(pTex->msName), Name.mszEntry);
    fGLCopyName(pTex->msFullName, sizeof(pTex->msFullName), szName);
    fGLCopyName(pTex->msGroup, sizeof(pTex->msGroup), Name.mszPackFile);
    pTex->mbUsed = 1;
    pTex->mnSlot = Choice.mnSlot;
    return pTex;
}

void fGLCountSlot(int nSlot)
{
    // Refilling a slot below the count changes nothing; only the slot right at the end extends the
    // table.
    if (nSlot == gNumTextures)
        ++gNumTextures;
}

void fGLSetOwned(unsigned char*& rpField, unsigned char* pBuffer)
{
    // The old buffer goes first, so pBuffer must not be the one the field already holds. A null
    // field is fine for delete[].
    delete[] rpField;
    rpField = pBuffer;
}

void GL_DeleteTextureRecords()
{
    // The whole table is walked, not just gNumTextures entries, because a load that stopped early
    // can leave a record in a slot that was never counted. Only the records and their buffers are
    // freed here, not the GL textures.
    for (STexPic*& pEntry : gTextures)
    {
        STexPicGL* pTex = fGLTex(pEntry);
        if (!pTex)
            continue;
        delete[] pTex->mpPalette;
        delete[] pTex->mpIndices;
        delete[] pTex->mpAlphaMap;
        delete pTex;
        pEntry = nullptr;
    }
    gNumTextures = 0;
}
