// Materials, sounds and light styles of the host.
#include <cstdlib>
#include <cstring>

#include "host/CHostImpl.h"
#include "platform/crt/Crt.h"

SHostMaterial* CHost::mfMaterial(const char* szName, bool bCreate)
{
    if (!szName)
        return nullptr;
    // Compares without regard to case and only over the characters a record can store, so two long
    // names that differ after that point share one material.
    for (SHostMaterial* pMaterial : mpImpl->mMaterials)
        if (_strnicmp(pMaterial->mszName, szName, HOST_MATERIAL_NAME_SIZE - 1) == 0)
            return pMaterial;
    if (!bCreate)
        return nullptr;
    auto* pMaterial = static_cast<SHostMaterial*>(std::calloc(1, sizeof(SHostMaterial)));
    if (!pMaterial)
        return nullptr;
    // strncpy leaves out the terminator when the name fills the count; the zeroed record supplies
    // it.
    strncpy(pMaterial->mszName, szName, HOST_MATERIAL_NAME_SIZE - 1);
    mpImpl->mMaterials.push_back(pMaterial);
    return pMaterial;
}

void CHost::mfSetDefaultMaterial(SHostMaterial* pMaterial, bool bUse)
{
    mpImpl->mpDefaultMaterial = pMaterial;
    mpImpl->mnUseDefaultMaterial = bUse ? 1 : 0;
}

// Handles are index + 1, which leaves 0 for a null name: the first sound gets 1. Names differing
// only in case share a handle.
int CHost::mfSoundHandle(const char* szName)
{
    if (!szName)
        return 0;
    THostVector<THostString>& Sounds = mpImpl->mSounds;
    for (size_t i = 0; i < Sounds.size(); ++i)
        if (_stricmp(Sounds[i].c_str(), szName) == 0)
            return static_cast<int>(i + 1);
    Sounds.emplace_back(szName);
    return static_cast<int>(Sounds.size());
}

void CHost::mfSetLightStyle(int nStyle, const char* szValue)
{
    // Null is stored as an empty text, so mfLightStyle returns null only for a style that was
    // never set.
    mpImpl->mLightStyles[nStyle] = szValue ? szValue : "";
}

void CHost::mfBindLightStyle(int nBase, int nStyle) { mpImpl->mLightStyleBindings[nBase] = nStyle; }

const char* CHost::mfLightStyle(int nStyle) const
{
    auto It = mpImpl->mLightStyles.find(nStyle);
    return It == mpImpl->mLightStyles.end() ? nullptr : It->second.c_str();
}

int CHost::mfLightStyleBinding(int nBase) const
{
    auto It = mpImpl->mLightStyleBindings.find(nBase);
    return It == mpImpl->mLightStyleBindings.end() ? -1 : It->second;
}
