// Display gamma of the OpenGL driver: the desktop ramp saved and tested at
// open, a 256-entry table from vid_gamma and the overbright bits, the
// device ramp set from it, and the desktop ramp put back at close. Without
// hardware gamma the texture loaders apply the table to the texels.
#include <cmath>
#include <cstdio>

#include "Core/HostTable.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/Render3DOpenGL.h"

namespace
{
// Decides whether the device's gamma ramp can be used, builds the table that corrects brightness,
// and loads it into the device. mfInitGamma has to run first, because it saves the desktop ramp
// and sets mbHWGamma, on which mfSetGamma, mfSetGammaRamp and mfRestoreGamma depend. mfSetGamma
// then works out the overbright shift, the light scale and the table. mbGammaRampSet records that
// a ramp was sent and not yet put back.
constexpr float MIN_GAMMA = 0.5f;
constexpr float MAX_GAMMA = 3.0f;
constexpr const char* BROKEN_RAMP_FILE = "gamma.dat";

// A channel is sound when it rises from entry 0 to entry 255 (high bytes).
bool fChannelSound(const uint16_t* pChannel) { return (pChannel[255] >> 8) > (pChannel[0] >> 8); }

// Writes one line per entry with the three channels in hex. If the file cannot be opened, the dump
// is silently dropped.
void fWriteRamp(const uint16_t (*pRamp)[256])
{
    FILE* pFile = std::fopen(BROKEN_RAMP_FILE, "wt");
    if (!pFile)
        return;
    for (int i = 0; i < 256; ++i)
        std::fprintf(pFile, "%04x %04x %04x\n", pRamp[0][i], pRamp[1][i], pRamp[2][i]);
    std::fclose(pFile);
}

// Goes through the desktop's device context, so it does not need the rendering window to exist.
void fPutBackDesktopRamp(uint16_t (*pRamp)[256])
{
    HWND hDesktop = GetDesktopWindow();
    HDC hScreen = GetDC(hDesktop);
    SetDeviceGammaRamp(hScreen, pRamp);
    ReleaseDC(hDesktop, hScreen);
}

// The shift comes after the gamma curve, and the clamp last. For i = 64, gamma 2 gives 128; one
// overbright bit makes that 256, which is cut to 255.
int fGammaEntry(int i, double fGamma, int nOverbright)
{
    int nValue = fGamma == 1.0 ? i : static_cast<int>(std::pow(i * (1.0 / 255), 1.0 / fGamma) * 255 + 0.5);
    nValue <<= nOverbright;
    return nValue < 0 ? 0 : nValue > 255 ? 255 : nValue;
}
}  // namespace

void CRender3DOpenGL::mfInitGamma()
{
    mbHWGamma = 0;
    if (r_NoHWgamma.mnValue)
        return;

    HWND hDesktop = GetDesktopWindow();
    HDC hScreen = GetDC(hDesktop);
    mbHWGamma = GetDeviceGammaRamp(hScreen, mSavedRamp) ? 1 : 0;
    ReleaseDC(hDesktop, hScreen);
    if (!mbHWGamma)
        return;

    // One bad channel is enough to give up hardware gamma for all three.
    for (const uint16_t* pChannel : mSavedRamp)
        if (!fChannelSound(pChannel))
        {
            mbHWGamma = 0;
            gHost.mConsole->mfLog(3, "device has broken gamma support, generated 'gamma.dat'\n");
            fWriteRamp(mSavedRamp);
            return;
        }
}

void CRender3DOpenGL::mfSetGamma()
{
    int nOverbright = r_OverbrightBits.mnValue;
    // Overbright needs the device ramp to brighten the picture again, and in a window that ramp
    // would brighten the rest of the desktop too.
    if (!mbHWGamma || !mbFullScreen)
        nOverbright = 0;
    int nLimit = mnColorBits > 16 ? 2 : 1;
    nOverbright = nOverbright > nLimit ? nLimit : nOverbright < 0 ? 0 : nOverbright;
    mnOverbright = nOverbright;
    // Light is scaled down by as much as the table scales up: 1 bit gives 0.5 and 127, 2 bits give
    // 0.25 and 63.
    mLightScale = 1.0f / static_cast<float>(1 << mnOverbright);
    mnLightScale255 = static_cast<int>(mLightScale * 255);

    if (r_Intensity.mfValue <= 1.0f)
        gHost.mpfSetVar("r_intensity", "1");

    // If the variable is not found, mGammaTable keeps its earlier contents.
    if (SConsoleVar* pGamma = gHost.mpfFindVar("vid_gamma"))
    {
        if (pGamma->mfValue < MIN_GAMMA)
            gHost.mpfSetVar("vid_gamma", "0.5");
        if (pGamma->mfValue > MAX_GAMMA)
            gHost.mpfSetVar("vid_gamma", "3.0");
        double fGamma = pGamma->mfValue;
        for (int i = 0; i < 256; ++i)
            mGammaTable[i] = static_cast<unsigned char>(fGammaEntry(i, fGamma, mnOverbright));
    }
    for (int i = 0; i < 256; ++i)
        mIntensityTable[i] = static_cast<unsigned char>(i);

    mfSetGammaRamp(mGammaTable, mGammaTable, mGammaTable);
}

void CRender3DOpenGL::mfSetGammaRamp(const unsigned char* pRed, const unsigned char* pGreen,
                                     const unsigned char* pBlue)
{
    if (!mbHWGamma || r_NoHWgamma.mnValue || !mGLC.mhDC)
        return;
    const unsigned char* pTables[3] = {pRed, pGreen, pBlue};
    uint16_t Ramp[3][256];
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            Ramp[c][i] = static_cast<uint16_t>((pTables[c][i] << 8) | pTables[c][i]);
    SetDeviceGammaRamp(mGLC.mhDC, Ramp);
    mbGammaRampSet = 1;
}

void CRender3DOpenGL::mfRestoreGamma()
{
    if (!mbHWGamma || r_NoHWgamma.mnValue)
        return;
    fPutBackDesktopRamp(mSavedRamp);
    mbGammaRampSet = 0;
}

// Tests only mbGammaRampSet, so the desktop ramp still comes back if r_NoHWgamma was switched on
// after a ramp had been sent, a case in which mfRestoreGamma does nothing.
void CRender3DOpenGL::mfRestoreLeftGammaRamp()
{
    if (!mbGammaRampSet)
        return;
    fPutBackDesktopRamp(mSavedRamp);
    mbGammaRampSet = 0;
}
