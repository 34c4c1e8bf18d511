// The stage binder of the test backend, in a file of its own: programs that
// link a real backend take that one's, and this member stays out of them.
#include "RenderDll/Common/Effectors/EffectorRecord.h"
#include "tests/support/TestRenderer.h"

int SEfTexture::mfBindTexture(int nFormat, int nUnit)
{
    auto* pRenderer = dynamic_cast<CTestRenderer*>(gRenderer);
    return pRenderer ? pRenderer->mfBindStage(this, nFormat, nUnit) : 0;
}
