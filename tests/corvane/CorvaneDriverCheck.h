// The driver library's life as the host sees it, shared by the linux32 test
// (dlopen of libCorvane.so) and the Wine test (LoadLibrary of Corvane.dll):
// load, export, the renderer's slot 14, the six outputs, the variables
// registered r_ first then d3d_, slot 11, unload, nothing live.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "Core/ConsoleVar.h"
#include "host/DriverLoader.h"
#include "RenderDll/Common/Render/RenderVars.h"
#include "tests/support/DriverDataRoot.h"
#include "tests/support/TestHost.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

// The built driver; the Windows loader is handed the path on drive Z:.
inline std::string fCorvaneLibraryPath() { return fLibraryLoaderPath(RD_CORVANE_LIBRARY); }

// The module an address lies in: one handle per loaded library.
inline const void* fModuleOf(const void* pAddress)
{
#if defined(_WIN32)
    HMODULE hModule = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                           GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       static_cast<LPCSTR>(pAddress), &hModule);
    return hModule;
#else
    Dl_info Info = {};
    return dladdr(pAddress, &Info) ? Info.dli_fbase : nullptr;
#endif
}

constexpr const char* CORVANE_VAR_NAMES[28] = {
    "d3d_Log",          "d3d_LightmapOnly",       "d3d_StencilShadows", "d3d_Round_Down",
    "d3d_Ztrick",       "d3d_Clear",              "d3d_SquareTextures", "d3d_MaxTextureSize",
    "d3d_RB_Verts",     "d3d_RB_Tris",            "d3d_UseVSync",       "d3d_NoHWfog",
    "d3d_MipProcedures", "d3d_MipBump",           "d3d_DecalOffset",    "d3d_ScreenBlend",
    "d3d_DeviceIID",    "d3d_UsePrecache",        "d3d_UsePalettes",    "d3d_3DFXAllowWindow",
    "d3d_Certified",    "d3d_LowDetailWorld",     "d3d_LowDetailSkins", "d3d_UseTriplebuffering",
    "d3d_UseTrilinear", "d3d_UseAlphaPalettes",   "d3d_NoDeviceID",     "d3d_UseMipmapping",
};

// The 65 r_ names of the common list, then the 28 d3d_ names.
template <class TNames>
void fExpectCorvaneVarOrder(const TNames& Names)
{
    ASSERT_EQ(Names.size(), static_cast<size_t>(NUM_RENDER_VARS + 28));
    for (int i = 0; i < NUM_RENDER_VARS; ++i)
        EXPECT_STREQ(Names[i].c_str(), gRenderVars[i]->mszName) << i;
    for (int i = 0; i < 28; ++i)
        EXPECT_STREQ(Names[NUM_RENDER_VARS + i].c_str(), CORVANE_VAR_NAMES[i]) << i;
}

inline void fCheckCorvaneLibraryLife(CHost& Host)
{
    CLeakCheck Leaks;
    Host.mfVars().mfClearLogs();
    {
        CDriverLoader Loader;
        ASSERT_TRUE(Loader.mfLoad(fCorvaneLibraryPath().c_str())) << Loader.mfError();
        const void* pLibrary = fModuleOf(Loader.mfSymbol("PackageRenderConstructor"));
        ASSERT_NE(pLibrary, nullptr);

        SRenderHostTable& Table = Host.mfTable();
        void* pRenderer = Loader.mfConstruct(&Table);
        ASSERT_NE(pRenderer, nullptr);
        EXPECT_EQ(fCallSlot<int>(pRenderer, 14), 3);
        EXPECT_EQ(Host.mfMemory().mfLiveCount("new CRender3DD3D"), 1);

        // The outputs lie in the driver and read as empty registries.
        const void* Outputs[] = {reinterpret_cast<const void*>(Table.mpfModelIndexForName),
                                 Table.mppModels, Table.mpnModels, Table.mpTextures,
                                 Table.mppEffectors, Table.mpnEffectors};
        for (const void* pOutput : Outputs)
        {
            ASSERT_NE(pOutput, nullptr);
            EXPECT_EQ(fModuleOf(pOutput), pLibrary);
        }
        EXPECT_EQ(*static_cast<int*>(Table.mpnModels), 0);
        EXPECT_EQ(static_cast<void**>(Table.mpTextures)[0], nullptr);
        EXPECT_NE(Table.mppModels, Table.mpnModels);
        EXPECT_NE(Table.mppEffectors, Table.mpnEffectors);

        fExpectCorvaneVarOrder(Host.mfVars().mfRegisterLog());
        EXPECT_EQ(Host.mfVars().mfRegisteredCount(), NUM_RENDER_VARS + 28);

        EXPECT_EQ(fCallSlot<void*>(pRenderer, 11, 1u), pRenderer);
        fExpectCorvaneVarOrder(Host.mfVars().mfUnregisterLog());
        EXPECT_EQ(Host.mfVars().mfRegisteredCount(), 0);
        EXPECT_EQ(Host.mfMemory().mfLiveCount("new CRender3DD3D"), 0);
    }
    EXPECT_EQ(Leaks.mfLeaks(), 0);
}
