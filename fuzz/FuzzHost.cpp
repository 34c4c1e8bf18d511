#include "fuzz/FuzzHost.h"

#include <sanitizer/asan_interface.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "Core/HostNew.h"
#include "Core/HostTable.h"
#include "Core/ResFile.h"

namespace
{
constexpr size_t FUZZ_BLOCK_LIMIT = 16u << 20;

// The host is built in static storage and never destroyed, so it outlives
// every global destructor that frees through gHost.
struct SFuzzHostStorage
{
    SFuzzHostStorage()
    {
        char szRoot[] = "/tmp/rd-fuzz-XXXXXX";
        if (!mkdtemp(szRoot))
        {
            perror("mkdtemp");
            abort();
        }
        mRoot = new (mRootStorage) THostString(szRoot);
        CHost* pHost = new (mStorage) CHost(szRoot);
        pHost->mfMakeCurrent();
        fHostTableSave(&pHost->mfTable());
        atexit(&SFuzzHostStorage::fRemoveRoot);
    }
    static void fRemoveRoot();
    CHost& mfHost() { return *std::launder(reinterpret_cast<CHost*>(mStorage)); }

    alignas(CHost) unsigned char mStorage[sizeof(CHost)];
    alignas(THostString) unsigned char mRootStorage[sizeof(THostString)];
    THostString* mRoot = nullptr;
};

// libFuzzer's own bookkeeping allocates through global new too, from its
// coverage set-up on: the host is made before every other static
// initialiser, the sanitizers' coverage constructors (priority 2) included.
alignas(SFuzzHostStorage) unsigned char gFuzzHostBytes[sizeof(SFuzzHostStorage)];
SFuzzHostStorage& gFuzzHostStorage = *reinterpret_cast<SFuzzHostStorage*>(gFuzzHostBytes);

__attribute__((constructor(1))) void fMakeFuzzHost() { new (gFuzzHostBytes) SFuzzHostStorage(); }

void* fFuzzNew(size_t nSize, const char* szTag) { return gHost.mMemory->mfAlloc(static_cast<int>(nSize), szTag); }

void SFuzzHostStorage::fRemoveRoot()
{
    std::error_code Error;
    std::filesystem::remove_all(gFuzzHostStorage.mRoot->c_str(), Error);
}

void fMakeFolders(const THostString& Path)
{
    for (size_t nSlash = Path.find('/', 1); nSlash != THostString::npos; nSlash = Path.find('/', nSlash + 1))
        mkdir(Path.substr(0, nSlash).c_str(), 0700);
}
}  // namespace

CHost& fFuzzHost() { return gFuzzHostStorage.mfHost(); }

THostString fFuzzWriteFile(const char* szName, const uint8_t* pData, size_t nSize)
{
    THostString Path = *gFuzzHostStorage.mRoot + "/" + szName;
    fMakeFolders(Path);
    FILE* pFile = fopen(Path.c_str(), "wb");
    if (!pFile || (nSize && fwrite(pData, 1, nSize, pFile) != nSize) || fclose(pFile) != 0)
    {
        perror(Path.c_str());
        abort();
    }
    return Path;
}

void fFuzzTouch(const void* p, size_t nSize)
{
    if (nSize == 0)
        return;
    if (!p)
    {
        fprintf(stderr, "a block of %zu bytes is missing\n", nSize);
        abort();
    }
    if (const void* pBad = __asan_region_is_poisoned(const_cast<void*>(p), nSize))
    {
        fprintf(stderr, "a block of %zu bytes at %p ends at %p\n", nSize, p, pBad);
        abort();
    }
}

CFuzzScope::CFuzzScope()
{
    CHost& Host = fFuzzHost();
    Host.mfMakeCurrent();
    Host.mfReset();
    // A bounded heap while the loader runs (libFuzzer's own blocks are
    // larger): a header that asks for a block beyond any real texture's or
    // model's is refused one, as at exhaustion.
    Host.mfMemory().mfSetBlockLimit(FUZZ_BLOCK_LIMIT);
    mnMark = Host.mfMemory().mfMark();
}

CFuzzScope::~CFuzzScope()
{
    fResCacheEmptyAll();
    CHostAllocator& Memory = fFuzzHost().mfMemory();
    Memory.mfSetBlockLimit(0);
    if (Memory.mfLiveSince(mnMark) == 0 && Memory.mfInvalidFreesSince(mnMark) == 0)
        return;
    fprintf(stderr, "The input left blocks live or made invalid frees:\n");
    Memory.mfReport(stderr, mnMark);
    abort();
}

// Global new and delete of the fuzz targets: the host allocator under the
// drivers' tags, except that size 0 gives a block of no size rather than
// null: libFuzzer allocates through them as well and, like clang's code
// generation, takes their result to be non-null.
void* operator new(size_t nSize) { return fFuzzNew(nSize, "new"); }
void* operator new[](size_t nSize) { return fFuzzNew(nSize, "new"); }
void* operator new(size_t nSize, const char* szTag) { return fFuzzNew(nSize, szTag); }
void operator delete(void* p) noexcept { gHost.mMemory->mfFree(p); }
void operator delete[](void* p) noexcept { gHost.mMemory->mfFree(p); }
void operator delete(void* p, size_t) noexcept { gHost.mMemory->mfFree(p); }
void operator delete[](void* p, size_t) noexcept { gHost.mMemory->mfFree(p); }
