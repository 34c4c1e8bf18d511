#include <emmintrin.h>
#include <xmmintrin.h>

#include "Core/Fatal.h"
#include "Geometry/MathLib.h"

namespace
{
// The table's columns as doubles, for its dot products two rows at a time.
struct SNormalColumns
{
    alignas(16) double mX[NORMAL_TABLE_SIZE];
    alignas(16) double mY[NORMAL_TABLE_SIZE];
    alignas(16) double mZ[NORMAL_TABLE_SIZE];
};

const SNormalColumns& fNormalColumns()
{
    static const SNormalColumns Columns = [] {
        SNormalColumns Made;
        for (int i = 0; i < NORMAL_TABLE_SIZE; ++i)
        {
            Made.mX[i] = gNormalTable[i][0];
            Made.mY[i] = gNormalTable[i][1];
            Made.mZ[i] = gNormalTable[i][2];
        }
        return Made;
    }();
    return Columns;
}
static_assert(NORMAL_TABLE_SIZE % 2 == 0, "rows are taken two at a time");
// The dot products of every row, to whole groups of four.
constexpr int DOTS_SIZE = (NORMAL_TABLE_SIZE + 3) / 4 * 4;
}  // namespace

int NormalToIndex(const float* pVec)
{
    if (!pVec)
        return 0;
    // Each dot product as one in doubles rounded to a float: (x + y) + z.
    const SNormalColumns& Columns = fNormalColumns();
    const __m128d x = _mm_set1_pd(pVec[0]);
    const __m128d y = _mm_set1_pd(pVec[1]);
    const __m128d z = _mm_set1_pd(pVec[2]);
    alignas(16) float Dots[DOTS_SIZE] = {};
    for (int i = 0; i < NORMAL_TABLE_SIZE; i += 2)
    {
        const __m128d Sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_load_pd(Columns.mX + i), x),
                                                  _mm_mul_pd(_mm_load_pd(Columns.mY + i), y)),
                                       _mm_mul_pd(_mm_load_pd(Columns.mZ + i), z));
        _mm_storel_pi(reinterpret_cast<__m64*>(Dots + i), _mm_cvtpd_ps(Sum));
    }
    // The largest dot product above 0 (one that is no number never is), then
    // the first row that has it: the row a search keeping the first of
    // equal ones finds. The zeros past the table change neither.
    __m128 Best[2] = {_mm_setzero_ps(), _mm_setzero_ps()};
    for (int i = 0; i < DOTS_SIZE; i += 4)
        Best[(i / 4) & 1] = _mm_max_ps(_mm_load_ps(Dots + i), Best[(i / 4) & 1]);
    __m128 Largest = _mm_max_ps(Best[0], Best[1]);
    Largest = _mm_max_ps(Largest, _mm_movehl_ps(Largest, Largest));
    Largest = _mm_max_ss(Largest, _mm_shuffle_ps(Largest, Largest, 1));
    const float fBest = _mm_cvtss_f32(Largest);
    if (!(fBest > 0.0f))
        return 0;
    int nIndex = 0;
    while (Dots[nIndex] != fBest)
        ++nIndex;
    return nIndex;
}

int BoxPlaneSide(const float* pMins, const float* pMaxs, const SPlane* pPlane)
{
    if (pPlane->mnType < PLANE_ANY)
    {
        const int nAxis = pPlane->mnType;
        if (pPlane->mfDist <= pMins[nAxis])
            return BOX_FRONT;
        if (pPlane->mfDist >= pMaxs[nAxis])
            return BOX_BACK;
        return BOX_ACROSS;
    }

    // The corner nearest along the normal and the one farthest behind.
    double dNear = 0.0;
    double dFar = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        const bool bNegative = (pPlane->mnSignBits >> i) & 1;
        const double dNormal = pPlane->mNormal[i];
        dNear += dNormal * (bNegative ? pMins[i] : pMaxs[i]);
        dFar += dNormal * (bNegative ? pMaxs[i] : pMins[i]);
    }

    int nSides = 0;
    if (dNear >= pPlane->mfDist)
        nSides = BOX_FRONT;
    if (dFar < pPlane->mfDist)
        nSides |= BOX_BACK;
    if (nSides == 0)
        fAssertReport("sides != 0", "Geometry\\MathLib", 695);
    return nSides;
}

int PlaneAxisType(const float* pNormal)
{
    if (pNormal[0] == 1.0f)
        return PLANE_X;
    if (pNormal[1] == 1.0f)
        return PLANE_Y;
    if (pNormal[2] == 1.0f)
        return PLANE_Z;
    return PLANE_ANY;
}

void PlaneSignBits(SPlane* pPlane)
{
    uint8_t nBits = 0;
    for (int i = 0; i < 3; ++i)
    {
        if (!(pPlane->mNormal[i] >= 0.0f))
            nBits |= static_cast<uint8_t>(1 << i);
    }
    pPlane->mnSignBits = nBits;
}
