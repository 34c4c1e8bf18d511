/*
 * Picks the model class from the form of a name alone; a null return means that no class claims
 * the name.
 */
#include "RenderDll/Common/Models/ModelKinds.h"

#include <cctype>
#include <cstring>

#include "RenderDll/Common/Motion/MotionModel.h"
#include "RenderDll/Common/World/ModelBrush.h"
#include "RenderDll/Common/World/ModelBsp.h"

namespace
{
// Only the name's characters are folded, so szLowerExt must already be lower case: "A.ZLV" matches
// ".zlv".
bool fEndsWith(const char* szName, const char* szLowerExt)
{
    size_t nName = std::strlen(szName);
    size_t nExt = std::strlen(szLowerExt);
    if (nName < nExt)
        return false;
    const char* pTail = szName + nName - nExt;
    for (size_t i = 0; i < nExt; ++i)
        if (std::tolower(static_cast<unsigned char>(pTail[i])) != szLowerExt[i])
            return false;
    return true;
}
}  // namespace

CModel* fNewModelForName(const char* szName)
{
    // Tested before the endings, so "*1.zmd" is a submodel and not a motion model.
    if (szName[0] == '*')
        return new CModelBrush;
    if (fEndsWith(szName, ".zlv"))
        return new CModelBsp;
    if (fEndsWith(szName, ".zmd"))
        return fNewMotionModel();
    return nullptr;
}

CModel* fNewMotionModel() { return new CRModelMotion; }
