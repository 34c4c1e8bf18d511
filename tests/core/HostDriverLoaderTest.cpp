// The driver loader: its failures, and calls by slot through a raw table.
#include "host/DriverLoader.h"
#include "tests/support/TestHost.h"

namespace
{
// Slots 0..3 with the signatures the host uses on a renderer.
class CSlots
{
public:
    // The bias makes the result depend on the object as well as the arguments: 2 + 3 + 100 = 105,
    // so a call that passed the wrong object pointer would show.
    virtual int mfAdd(int a, int b) { return a + b + mnBias; }                 // 0
    virtual float mfScale(float f) { return f * 2.0f; }                         // 1
    virtual const char* mfName() { return "slots"; }                            // 2
    virtual void mfStore(const char* sz, int n) { mszStored = sz; mnStored = n; }  // 3

    int mnBias = 100;
    const char* mszStored = nullptr;
    int mnStored = 0;

protected:
    // Kept non-virtual so that no destructor entry joins the virtual table and shifts the slot
    // numbers. Being protected, it also stops a delete through a CSlots pointer.
    ~CSlots() = default;
};

// CSlots cannot be a local object because its destructor is protected; this class adds nothing
// except a public one.
class CSlotsImpl final : public CSlots
{
};

using CHostDriverLoaderTest = CHostTest;
}  // namespace

TEST_F(CHostDriverLoaderTest, CallsSlotsByIndexThroughTheRawTable)
{
    CSlotsImpl Object;
    void* pObject = &Object;
    EXPECT_EQ(fCallSlot<int>(pObject, 0, 2, 3), 105);
    EXPECT_FLOAT_EQ(fCallSlot<float>(pObject, 1, 1.5f), 3.0f);
    EXPECT_STREQ(fCallSlot<const char*>(pObject, 2), "slots");
    fCallSlot<void>(pObject, 3, "abc", 7);
    EXPECT_STREQ(Object.mszStored, "abc");
    EXPECT_EQ(Object.mnStored, 7);
}

TEST_F(CHostDriverLoaderTest, MissingLibraryFailsWithItsName)
{
    CDriverLoader Loader;
    EXPECT_FALSE(Loader.mfLoad("no_such_driver_library.so"));
    EXPECT_FALSE(Loader.mfIsLoaded());
    EXPECT_NE(THostString(Loader.mfError()).find("no_such_driver_library.so"), THostString::npos);
    // After a failed load the constructor call must give null instead of calling through an export
    // that was not found.
    EXPECT_EQ(Loader.mfConstruct(&mfHost().mfTable()), nullptr);
    EXPECT_FALSE(Loader.mfLoad(nullptr));
}

#if !defined(_WIN32)
TEST_F(CHostDriverLoaderTest, LibraryWithoutTheExportIsRefused)
{
    CDriverLoader Loader;
    // The library exists but is no driver, so loading gets as far as the search for the export,
    // and the error names the export.
    EXPECT_FALSE(Loader.mfLoad("libz.so.1"));
    EXPECT_FALSE(Loader.mfIsLoaded());
    EXPECT_NE(THostString(Loader.mfError()).find("PackageRenderConstructor"), THostString::npos);
}
#endif
