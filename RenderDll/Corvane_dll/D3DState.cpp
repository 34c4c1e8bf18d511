// The render-state cache: a word is compared with the word applied last and
// only the device states of the bits that differ are set.
#include "Core/HostTable.h"
#include "RenderDll/Corvane_dll/D3DState.h"
#include "RenderDll/Corvane_dll/Render3DD3D.h"

namespace
{
// Indexed by the source nibble - 1 and the destination nibble - 1.
const D3DBLEND gSourceFactors[] = {D3DBLEND_ZERO,     D3DBLEND_ONE,         D3DBLEND_DESTCOLOR,
                                   D3DBLEND_INVDESTCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                   D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA, D3DBLEND_SRCALPHASAT};
const D3DBLEND gDestFactors[] = {D3DBLEND_ZERO,     D3DBLEND_ONE,        D3DBLEND_SRCCOLOR,
                                 D3DBLEND_INVSRCCOLOR, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA,
                                 D3DBLEND_DESTALPHA, D3DBLEND_INVDESTALPHA};
constexpr unsigned int NUM_SOURCE_FACTORS = sizeof(gSourceFactors) / sizeof(gSourceFactors[0]);
constexpr unsigned int NUM_DEST_FACTORS = sizeof(gDestFactors) / sizeof(gDestFactors[0]);

void fSetAlphaTest(IDirect3DDevice7* pDevice, unsigned int nBits)
{
    DWORD nRef;
    D3DCMPFUNC eFunc;
    switch (nBits)
    {
    case 0:
        pDevice->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, FALSE);
        return;
    case STATE_ALPHA_GREATER_0:
        nRef = 0;
        eFunc = D3DCMP_GREATER;
        break;
    case STATE_ALPHA_LESS_HALF:
        nRef = 0x80;
        eFunc = D3DCMP_LESS;
        break;
    case STATE_ALPHA_GEQUAL_HALF:
        nRef = 0x80;
        eFunc = D3DCMP_GREATEREQUAL;
        break;
    default:
        return;
    }
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHATESTENABLE, TRUE);
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHAREF, nRef);
    pDevice->SetRenderState(D3DRENDERSTATE_ALPHAFUNC, eFunc);
}
}  // namespace

void CRender3DD3D::mfState(unsigned int nWord)
{
    unsigned int nDiff = nWord ^ mnStateWord;
    if (!nDiff)
        return;

    // The blend factors are checked before any state is set: a refused word
    // changes nothing on the device, so the cached word still describes it.
    unsigned int nBlend = nWord & STATE_BLEND;
    bool bSetBlend = (nDiff & STATE_BLEND) && nBlend != 0 && nBlend != STATE_BLEND_KEEP;
    unsigned int nSource = nBlend & STATE_SRC_BLEND;
    unsigned int nDest = (nBlend & STATE_DST_BLEND) >> 4;
    if (bSetBlend)
    {
        if (nSource < 1 || nSource > NUM_SOURCE_FACTORS)
        {
            gHost.mConsole->mfFatal("CRender3DD3D::mfState: invalid src blend state bits '%d'",
                                    static_cast<int>(nSource));
            return;
        }
        if (nDest < 1 || nDest > NUM_DEST_FACTORS)
        {
            gHost.mConsole->mfFatal("CRender3DD3D::mfState: invalid dst blend state bits '%d'",
                                    static_cast<int>(nBlend & STATE_DST_BLEND));
            return;
        }
    }

    // The error path may have released the device in the middle of a frame:
    // nothing is set, and the set-up of the next device stores its own word.
    IDirect3DDevice7* pDevice = mDirect3DDevice7;
    if (!pDevice)
        return;
    if (nDiff & STATE_CLAMP)
        pDevice->SetTextureStageState(mnCurStage, D3DTSS_ADDRESS,
                                      nWord & STATE_CLAMP ? D3DTADDRESS_CLAMP : D3DTADDRESS_WRAP);
    if (nDiff & STATE_DEPTH_EQUAL)
        pDevice->SetRenderState(D3DRENDERSTATE_ZFUNC,
                                nWord & STATE_DEPTH_EQUAL ? D3DCMP_EQUAL : D3DCMP_LESSEQUAL);
    if (nDiff & STATE_BLEND)
    {
        if (nBlend == STATE_BLEND_KEEP)
            nWord = (nWord & ~STATE_BLEND) | (mnStateWord & STATE_BLEND);
        else if (nBlend == 0)
            pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, FALSE);
        else
        {
            pDevice->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, TRUE);
            pDevice->SetRenderState(D3DRENDERSTATE_SRCBLEND, gSourceFactors[nSource - 1]);
            pDevice->SetRenderState(D3DRENDERSTATE_DESTBLEND, gDestFactors[nDest - 1]);
        }
    }
    if (nDiff & STATE_DEPTH_WRITE)
        pDevice->SetRenderState(D3DRENDERSTATE_ZWRITEENABLE, nWord & STATE_DEPTH_WRITE ? TRUE : FALSE);
    if (nDiff & STATE_WIREFRAME)
        pDevice->SetRenderState(D3DRENDERSTATE_FILLMODE,
                                nWord & STATE_WIREFRAME ? D3DFILL_WIREFRAME : D3DFILL_SOLID);
    if (nDiff & STATE_NO_DEPTH_TEST)
        pDevice->SetRenderState(D3DRENDERSTATE_ZENABLE, nWord & STATE_NO_DEPTH_TEST ? D3DZB_FALSE : D3DZB_TRUE);
    if (nDiff & STATE_ALPHA_TEST)
        fSetAlphaTest(pDevice, nWord & STATE_ALPHA_TEST);
    mnStateWord = nWord;
}
