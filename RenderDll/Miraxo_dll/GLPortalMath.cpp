// Inversion and unprojection of the portal clip planes.
#include <cmath>
#include <cstring>
#include <utility>

#include "Geometry/MathLib.h"
#include "RenderDll/Miraxo_dll/GLPortalMath.h"

int InvertMatrix(const float* pSource, float* pResult)
{
    double A[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            A[r][c] = pSource[4 * c + r];
            A[r][4 + c] = r == c ? 1.0 : 0.0;
        }
    for (int c = 0; c < 4; ++c)
    {
        int nPivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[nPivot][c]))
                nPivot = r;
        if (A[nPivot][c] == 0.0)
            return 0;
        if (nPivot != c)
            for (int k = 0; k < 8; ++k)
                std::swap(A[c][k], A[nPivot][k]);
        const double fInv = 1.0 / A[c][c];
        for (int k = 0; k < 8; ++k)
            A[c][k] *= fInv;
        for (int r = 0; r < 4; ++r)
        {
            if (r == c || A[r][c] == 0.0)
                continue;
            const double f = A[r][c];
            for (int k = 0; k < 8; ++k)
                A[r][k] -= f * A[c][k];
        }
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            pResult[4 * c + r] = static_cast<float>(A[r][4 + c]);
    return 1;
}

int UnProject(float x, float y, float fDepth, const float* pModelView, const float* pProjection,
              const int* pViewport, float* pOutX, float* pOutY, float* pOutZ)
{
    float A[16], Inverse[16];
    Mat4Multiply(pProjection, pModelView, A);
    std::memcpy(Inverse, A, sizeof(A));
    InvertMatrix(A, Inverse);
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
    if (Out[3] == 0.0f)
        return 0;
    *pOutX = Out[0] / Out[3];
    *pOutY = Out[1] / Out[3];
    *pOutZ = Out[2] / Out[3];
    return 1;
}
