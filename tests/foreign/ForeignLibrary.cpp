// A library a test program loads the way the GL stand-in loads Mesa: C++
// built against the shared run-time, keeping what it allocates for later, as
// a shader compiler keeps its caches. Its blocks are its own business, not
// the driver's: none of them may reach the test host's allocator.
#include <string>

namespace
{
int* gpKeptNode = nullptr;
std::string* gpKeptText = nullptr;
}  // namespace

extern "C" __attribute__((visibility("default"))) void fForeignKeep(const char* szText)
{
    gpKeptNode = new int[6];
    gpKeptText = new std::string(szText);
}

extern "C" __attribute__((visibility("default"))) void fForeignRelease()
{
    delete gpKeptText;
    delete[] gpKeptNode;
    gpKeptText = nullptr;
    gpKeptNode = nullptr;
}
