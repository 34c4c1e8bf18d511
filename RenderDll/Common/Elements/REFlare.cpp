// Flares of world-effect surfaces: the template's spawn of one flare and
// its object per surface.
#include "RenderDll/Common/Elements/REFlare.h"

#include <cstring>

#include "Core/Guard.h"
#include "Core/HostNew.h"
#include "Core/HostRecords.h"
#include "Core/HostTable.h"
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "RenderDll/Common/World/WorldSurface.h"

namespace
{
// Fields of a world-effect surface's file record, by byte offset.
constexpr int REC_ORIGIN = 64;
constexpr int REC_COLOR = 76;
constexpr int REC_NORMAL = 100;
constexpr int REC_BOUND_STYLE = 128;
constexpr int REC_STYLE = 132;
constexpr int FIRST_SWITCHED_STYLE = 128;

// Copies n floats starting at a byte offset, so neither alignment nor a declared field is needed.
// Offset 76 with n = 3 covers bytes 76 to 87.
void fRecordFloats(const SWorldFileSurface* pRecord, int nOffset, float* pOut, int n)
{
    memcpy(pOut, reinterpret_cast<const uint8_t*>(pRecord) + nOffset, n * sizeof(float));
}

int32_t fRecordInt(const SWorldFileSurface* pRecord, int nOffset)
{
    int32_t n;
    memcpy(&n, reinterpret_cast<const uint8_t*>(pRecord) + nOffset, sizeof(n));
    return n;
}

bool fIsLightStyle(int32_t nStyle) { return nStyle >= 0 && nStyle < MAX_LIGHT_STYLES; }
}  // namespace

CREFlareProp::CREFlareProp()
{
    mnType = ERE_FlareProp;
    mnFlags = FRE_OBJECTSPACE;
}

CREFlare::CREFlare()
{
    mnType = ERE_Flare;
    mnFlags = FRE_OBJECTSPACE;
    // A zero here would make a flare first checked in frame 1 look as if it had been seen the
    // frame before, and CREFlare::mfCheckVisible would skip its fade restart.
    for (SFlareViewSlot& Slot : mSlots)
        Slot.mnFrame = -1;
}

// Builds the flare and its object from the file record alone; the template's own settings are not
// copied, as CREFlare::mfCheckVisible reads them through the effector. A null return leaves
// pSurface unchanged.
CRendElement* CREFlareProp::mfSpawn(SEffector* pEffector, SWorldSurface* pSurface,
                                    const SWorldFileSurface* pRecord)
{
    GUARDED_BEGIN
    auto* pFlare = new CREFlare();
    if (!pFlare)
        return nullptr;
    fRecordFloats(pRecord, REC_COLOR, pFlare->mColor, 3);
    fRecordFloats(pRecord, REC_NORMAL, pFlare->mNormal, 3);
    pFlare->mnBaseLightStyle = fRecordInt(pRecord, REC_STYLE);
    // Numbers from the file outside the host's light styles are no style:
    // they are neither bound nor looked up.
    if (!(pEffector->mnFlags & EF_NOBREAKABLE) && pFlare->mnBaseLightStyle >= FIRST_SWITCHED_STYLE &&
        fIsLightStyle(pFlare->mnBaseLightStyle))
    {
        // With style 130 and bound style 5, the host is asked to bind 5 to 130. A style naming
        // itself is not bound.
        const int32_t nBound = fRecordInt(pRecord, REC_BOUND_STYLE);
        if (nBound != pFlare->mnBaseLightStyle && fIsLightStyle(nBound))
            gHost.mpfBindLightStyle(nBound, pFlare->mnBaseLightStyle);
        // Stays at -1 unless this branch runs, and that is how CREFlare::mfCheckVisible tells a
        // switched light from one using its base style.
        pFlare->mnLightStyle = pFlare->mnBaseLightStyle;
    }
    void* pMemory = gHost.mMemory->mfAlloc(sizeof(CCObject), "new CCObject");
    if (!pMemory)
    {
        // Nothing else refers to the flare yet, so it has to be released here.
        pFlare->mfDestroy(1);
        return nullptr;
    }
    // The zeroed block supplies the off-diagonal axis entries, so the three ones below complete an
    // identity orientation.
    auto* pObject = static_cast<CCObject*>(memset(pMemory, 0, sizeof(CCObject)));
    fRecordFloats(pRecord, REC_ORIGIN, pObject->mOrigin, 3);
    for (int i = 0; i < 3; ++i)
        pObject->mAxes[i][i] = 1.0f;
    pObject->mnObjFlags = COBF_FLARE;
    pObject->mpOwner = pFlare;
    // Linked last, once the object is complete, with the object pointing back to its flare.
    pSurface->mpObject = pObject;
    return pFlare;
    GUARDED_END("CREFlareProp::mfSpawn")
}
