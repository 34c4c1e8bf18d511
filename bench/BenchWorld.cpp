/*
 * Writes a level pack and a fog script into the data folder, points the host there, then creates
 * the renderer and starts the effector manager. The destructor clears models, effectors and cached
 * resources while the renderer still exists, and destroys it last. The host and the manager are
 * shared globals, so the set-up reaches beyond the object.
 */
#include "bench/BenchWorld.h"

#include "Core/ResFile.h"
#include "RenderDll/Common/Effectors/EffectorManager.h"
#include "RenderDll/Common/World/ModelBsp.h"
#include "bench/BenchHost.h"
#include "host/CHost.h"
#include "tests/support/TestRenderer.h"
#include "tools/effectors/EffectorScriptWriter.h"

const char kBenchLevel[] = "bench.zlv";

CBenchWorld::CBenchWorld()
{
    SLargeLevelDesc Desc;
    Desc.mnRoomsX = 8;
    Desc.mnRoomsY = 6;
    Desc.mPatchRooms.clear();
    // Even room numbers only: 0, 2 and so on to 46, which is 24 of the 48.
    for (int k = 0; k < Desc.mnRoomsX * Desc.mnRoomsY; k += 2)
        Desc.mPatchRooms.push_back(k);
    Desc.mFogEffector = "bench/fog";
    Desc.mnSubmodels = 8;
    mLevel = fWorldLargeLevel(Desc);
    fWorldWritePack(mFolder.mfPath(std::string("worlds/") + kBenchLevel), mLevel.mPack, true);
    for (const SWorldPackEntry& Entry : fWorldPackEntries(mLevel.mPack))
        mEntryNames.push_back(Entry.mName);
    CEffectorScript Script;
    Script.mfEffector("bench/fog", fEfSection("Params", {"FogParms { Color (0.5 0.5 0.6) Density (2) Axis (1) }"}));
    mFolder.mfWrite("effectors/bench.zes", fBytesOf(Script.mfEnd().mfText()));
    fBenchHost().mfSetDataRoot(mFolder.mfRoot().c_str());
    mpRenderer = CTestRenderer::mfCreate();
    mpRenderer->mpWhiteTexture = mpRenderer->mfLoadTexture("T00/white", 0, 0);
    gEfManager.mfInit();
}

CBenchWorld::~CBenchWorld()
{
    CModel::mfClearAll();
    CEffector::mfShutdown();
    fResCacheEmptyAll();
    mpRenderer->mfDestroy(1);
}

std::string CBenchWorld::mfPackPath() const { return mFolder.mfPath(std::string("worlds/") + kBenchLevel); }

