// A named step of the device set-up: an exception passing through it sends
// the step's name to the host's call history before the function's own.
#pragma once

#include "Core/Guard.h"

template <class TfBody>
auto fSetupStep(const char* szStep, TfBody Body) -> decltype(Body())
{
    GUARDED_BEGIN
    return Body();
    GUARDED_END(szStep)
}
