// Worlds loaded as the host loads them: a pack under the worlds root of a
// data folder, asked for through renderer slot 20 of the test backend, with
// the effector system up and a lightmap manager that records what reaches it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Core/ResFile.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/Textures/LightManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"
#include "tools/packs/PackFolder.h"
#include "tools/world/BoxRoomWorld.h"
#include "tools/world/LargeLevelWorld.h"

// Records the calls of the four lightmap-manager slots; each uploaded page
// gets a lightmap texture of the test backend, as the drivers make one.
class CRecordingLight final : public CLight
{
public:
    static constexpr int MAX_PAGES = 64;

    void mfUploadBlock(unsigned char* pRGBA) override;
    void mfBeginBuild(void* pWorld) override;
    void mfEndBuild() override { ++mnEnds; }
    int mfUpdateBlock(int, int, SSurfaceLightStyle*) override { return 0; }

    CTestRenderer* mpRenderer = nullptr;
    int mnBegins = 0;
    int mnEnds = 0;
    void* mpWorld = nullptr;
    int mnPages = 0;
    unsigned char* mPages[MAX_PAGES] = {};
};

class CWorldLoadTest : public CHostTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Effector scripts written before the effector system starts; the
    // default set names the box room's fog and the test's own effectors.
    virtual void mfWriteScripts(CEffectorScript& Script);
    void mfStartEffectors();

    // Writes worlds/<szName> (stored entries, or LZSS-packed).
    void mfWriteWorld(const char* szName, const SWorldPackDesc& Desc, bool bPacked = false);
    void mfWriteEntries(const char* szName, const std::vector<SWorldPackEntry>& Entries);
    // Renderer slot 20 with flags 1 (not required), as the host callback asks.
    CModelBsp* mfLoad(const char* szName);

    // The large level with a fog volume ("fog/mist" over room 1's floor),
    // written as worlds/rooms.zlv and loaded into mpWorld (null when it
    // did not load); the effectors must be started.
    void mfLoadRooms(bool bPacked = false);

    bool mfLogged(const char* szText) { return mfConsole().mfContains(eConsoleLog, szText); }
    bool mfFatal(const char* szText) { return mfConsole().mfContains(eConsoleFatal, szText); }

    CPackFolder mFolder;
    CTestRenderer* mpRenderer = nullptr;
    CRecordingLight mLight;
    std::unique_ptr<SLargeLevel> mpLevel;  // set by mfLoadRooms
    CModelBsp* mpWorld = nullptr;
};

// A little-endian 32-bit word written into entry bytes at a byte offset.
void fPokeLong(TPackBytes& rBytes, size_t nOffset, int32_t nValue);
void fPokeFloat(TPackBytes& rBytes, size_t nOffset, float fValue);
// The entry of that name in the list (added empty when missing).
TPackBytes& fEntryBytes(std::vector<SWorldPackEntry>& rEntries, const std::string& Name);
