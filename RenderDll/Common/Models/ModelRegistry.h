// The model registry: every model the host can name, by index. The host
// reads the registry through the addresses of its data pointer and count.
#pragma once

#include "Shared/TArray.h"

class CModel
{
public:
    static TArray<CModel*> mModels;

    // The host's model-index callback: loads the model through renderer
    // slot 20 and gives its position in mModels, 0 when none came back.
    static int mfIndexForName(const char* szName);
};
