// Unprojection of the portal clip planes.
#include <cmath>
#include <cstring>

#include "Geometry/MathLib.h"
#include "RenderDll/Miraxo_dll/GLPortalMath.h"

int UnProject(float x, float y, float fDepth, const float* pModelView, const float* pProjection,
              const int* pViewport, float* pOutX, float* pOutY, float* pOutZ)
{
    float A[16], Inverse[16];
    Mat4Multiply(pProjection, pModelView, A);
    // Gives Inverse defined contents, the product itself, should InvertMatrix leave it unwritten.
    std::memcpy(Inverse, A, sizeof(A));
    InvertMatrix(A, Inverse);
    // Maps the window position and depth to -1..1: with viewport {0, 0, 640, 480}, the point (320,
    // 120) at depth 0 becomes (0, -0.5, -1, 1).
    const float In[4] = {2.0f * (x - static_cast<float>(pViewport[0])) / static_cast<float>(pViewport[2]) - 1.0f,
                         2.0f * (y - static_cast<float>(pViewport[1])) / static_cast<float>(pViewport[3]) - 1.0f,
                         2.0f * fDepth - 1.0f, 1.0f};
    float Out[4];
    for (int r = 0; r < 4; ++r)
    {
        Out[r] = 0.0f;
        for (int c = 0; c < 4; ++c)
            Out[r] += Inverse[4 * c + r] * In[c];
    }
    // The division below needs a nonzero w; on this return the three outputs are left untouched.
    if (Out[3] == 0.0f)
        return 0;
    *pOutX = Out[0] / Out[3];
    *pOutY = Out[1] / Out[3];
    *pOutZ = Out[2] / Out[3];
    return 1;
}
