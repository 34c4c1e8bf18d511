/*
 * Builds the two model-part render elements, both set up by one template with the same type,
 * object-space flag and bone number, and both destroyed through the shared element helper.
 */
#include "RenderDll/Common/REModelPart.h"

namespace
{
template <class TPart>
void fInitPart(TPart& rPart, int nBone)
{
    rPart.mnType = ERE_ModelPart;
    rPart.mnFlags = FRE_OBJECTSPACE;
    // The bone is stored in 16 bits, so nBone must fit an int16_t.
    rPart.mnBone = static_cast<int16_t>(nBone);
}
}  // namespace

CREModelPart::CREModelPart(int nBone) { fInitPart(*this, nBone); }

CRendElement* CREModelPart::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }

CREModelPartDirect::CREModelPartDirect(int nBone) { fInitPart(*this, nBone); }

CRendElement* CREModelPartDirect::mfDestroy(unsigned int nFlags) { return fElementDestroy(this, nFlags); }
