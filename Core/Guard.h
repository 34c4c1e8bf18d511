// The guard convention: a thrown message text (const char*) passes on
// unchanged; anything else sends the function's qualified name through the
// host's trace service and continues unwinding.
//
//   int CFoo::mfBar()
//   {
//       GUARDED_BEGIN
//       ...
//       GUARDED_END("CFoo::mfBar")
//   }
#pragma once

void fGuardTrace(const char* szQualifiedName);

#define GUARDED_BEGIN try {
#define GUARDED_END(szName)        \
    }                              \
    catch (const char*)            \
    {                              \
        throw;                     \
    }                              \
    catch (...)                    \
    {                              \
        fGuardTrace(szName);       \
        throw;                     \
    }
