// Interfaces of the host services, as virtual tables shared with the host.
// Slot order is the contract: unused slots keep their place. No virtual
// destructors: they would add slots.
#pragma once

class CHostMemory
{
public:
    virtual void* mfAlloc(int nSize, const char* szTag) = 0;              // 0
    virtual void* mfRealloc(void* p, int nSize, const char* szTag) = 0;   // 1
    virtual void mfFree(void* p) = 0;                                     // 2
    virtual void mfUnused3() {}                                           // 3
    virtual int mfCheckpoint() = 0;                                       // 4

protected:
    ~CHostMemory() = default;
};

class CHostConsole
{
public:
    virtual void mfUnused0() {}
    virtual void mfUnused1() {}
    virtual void mfUnused2() {}
    virtual void mfUnused3() {}
    virtual void mfUnused4() {}
    virtual void mfUnused5() {}
    virtual void mfUnused6() {}
    virtual void mfUnused7() {}
    virtual void mfUnused8() {}
    virtual void mfUnused9() {}
    virtual void mfUnused10() {}
    virtual void mfUnused11() {}
    virtual void mfUnused12() {}
    virtual void mfPrintf(const char* szFormat, ...) = 0;                 // 13
    virtual void mfLog(int nLevel, const char* szFormat, ...) = 0;        // 14
    virtual void mfFatal(const char* szFormat, ...) = 0;                  // 15
    virtual void mfTrace(const char* szFormat, ...) = 0;                  // 16

protected:
    ~CHostConsole() = default;
};

class CHostPaths
{
public:
    virtual void mfUnused0() {}
    virtual void mfUnused1() {}
    virtual void mfUnused2() {}
    virtual void mfUnused3() {}
    virtual void mfUnused4() {}
    // Writes the full path of szName under szRoot into szOut (caller's buffer).
    virtual void mfBuildPath(const char* szName, const char* szRoot, char* szOut) = 0;  // 5

protected:
    ~CHostPaths() = default;
};
