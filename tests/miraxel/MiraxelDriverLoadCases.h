// The driver as the host reaches it: loaded from its library, constructed
// through the export, asked by slot number, deleted through slot 11. Used
// by the stand-in build (libMiraxel.so) and by the Wine build (Miraxel.dll).
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "RenderDll/Common/Render/RenderVars.h"
#include "RenderDll/Miraxo_dll/GLVars.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"

using CMiraxelDriverTest = CHostTest;

const char* const kSplashVariable = "FX_GLIDE_NO_SPLASH";

// The process environment, as the driver's run time changes it.
inline std::string fEnvironment(const char* szName)
{
#if defined(_WIN32)
    char szValue[64] = {};
    const DWORD nLength = GetEnvironmentVariableA(szName, szValue, sizeof(szValue));
    return nLength && nLength < sizeof(szValue) ? szValue : "";
#else
    const char* szValue = getenv(szName);
    return szValue ? szValue : "";
#endif
}

inline void fClearEnvironment(const char* szName)
{
#if defined(_WIN32)
    SetEnvironmentVariableA(szName, nullptr);
#else
    unsetenv(szName);
#endif
}

TEST_F(CMiraxelDriverTest, ExportMakesAnOpenGLRendererThatSlot11Frees)
{
    CLeakCheck Leaks;
    CDriverLoader Loader;
    ASSERT_TRUE(Loader.mfLoad(RD_MIRAXEL_LIBRARY)) << Loader.mfError();
    SRenderHostTable& Table = mfHost().mfTable();
    int nNewBefore = mfMemory().mfLiveCount("new");
    size_t nNewBytesBefore = mfMemory().mfLiveBytes("new");

    fClearEnvironment(kSplashVariable);
    void* pRenderer = Loader.mfConstruct(&Table);
    ASSERT_NE(pRenderer, nullptr);
    EXPECT_EQ(fEnvironment(kSplashVariable), "0");
    EXPECT_EQ(fCallSlot<int>(pRenderer, 14), 4);
    EXPECT_EQ(fCallSlot<int>(pRenderer, 21), 0);  // not opened
    EXPECT_EQ(fCallSlot<int>(pRenderer, 56), 0);  // never bump mapping
    EXPECT_EQ(mfMemory().mfLiveCount("new"), nNewBefore + 2);  // renderer and lightmap manager
    // The renderer's block of 19728 bytes and the manager's virtual-table pointer.
    EXPECT_EQ(mfMemory().mfLiveBytes("new"), nNewBytesBefore + 19728 + 4);

    // The six outputs: the model index callback, the model and effector
    // registries, and the texture table itself (its first entry cleared).
    EXPECT_NE(Table.mpfModelIndexForName, nullptr);
    ASSERT_NE(Table.mppModels, nullptr);
    ASSERT_NE(Table.mpnModels, nullptr);
    ASSERT_NE(Table.mppEffectors, nullptr);
    ASSERT_NE(Table.mpnEffectors, nullptr);
    ASSERT_NE(Table.mpTextures, nullptr);
    EXPECT_EQ(*static_cast<int*>(Table.mpnModels), 0);
    EXPECT_EQ(static_cast<void**>(Table.mpTextures)[0], nullptr);

    // The r_ list first, then the gl_ list, each in its order.
    const auto& Registered = mfVars().mfRegisterLog();
    ASSERT_EQ(Registered.size(), static_cast<size_t>(NUM_RENDER_VARS + NUM_GL_VARS));
    for (int i = 0; i < NUM_RENDER_VARS; ++i)
        EXPECT_EQ(Registered[i], gRenderVars[i]->mszName) << i;
    for (int i = 0; i < NUM_GL_VARS; ++i)
        EXPECT_EQ(Registered[NUM_RENDER_VARS + i], gGLVars[i]->mszName) << i;
    EXPECT_STREQ(mfVars().mfFind("gl_TextureMode")->mszValue, "GL_LINEAR_MIPMAP_NEAREST");

    EXPECT_EQ(fCallSlot<void*>(pRenderer, 11, 1u), pRenderer);
    const auto& Unregistered = mfVars().mfUnregisterLog();
    ASSERT_EQ(Unregistered.size(), Registered.size());
    for (size_t i = 0; i < Registered.size(); ++i)
        EXPECT_EQ(Unregistered[i], Registered[i]) << i;
    EXPECT_EQ(mfVars().mfRegisteredCount(), 0);

    // The lightmap manager and the data pack go with the library.
    Loader.mfUnload();
}

// A second call of the export makes a new renderer and a new lightmap
// manager; the manager of the first call is given back, not lost.
TEST_F(CMiraxelDriverTest, SecondExportReplacesTheLightmapManager)
{
    CLeakCheck Leaks;
    CDriverLoader Loader;
    ASSERT_TRUE(Loader.mfLoad(RD_MIRAXEL_LIBRARY)) << Loader.mfError();
    SRenderHostTable& Table = mfHost().mfTable();
    const int nNewBefore = mfMemory().mfLiveCount("new");
    void* pFirst = Loader.mfConstruct(&Table);
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(fCallSlot<void*>(pFirst, 11, 1u), pFirst);
    void* pSecond = Loader.mfConstruct(&Table);
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(mfMemory().mfLiveCount("new"), nNewBefore + 2);  // one renderer, one manager
    EXPECT_EQ(fCallSlot<void*>(pSecond, 11, 1u), pSecond);
    Loader.mfUnload();
}
