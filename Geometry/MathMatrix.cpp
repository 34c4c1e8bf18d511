/*
 * Multiplies and inverts 3x3 and 4x4 float matrices stored row by row, with the sums done in
 * doubles and rounded to float on storing. Mat4Invert looks at the last column and picks either a
 * 3x3 cofactor inverse with a translation or an inverse by 2x2 blocks, while InvertMatrix is a
 * separate elimination with its own result code. A singular input ends differently on each path:
 * the identity, non-finite values, or a return of 0.
 */
#include "Geometry/MathLib.h"

#include <cmath>

const float gIdentity4[16] = {
    1.0f, 0.0f, 0.0f, 0.0f,
    0.0f, 1.0f, 0.0f, 0.0f,
    0.0f, 0.0f, 1.0f, 0.0f,
    0.0f, 0.0f, 0.0f, 1.0f,
};

namespace
{
// 2x2 blocks in double precision, row-major.
struct SBlock2
{
    double m[4];
};

// The block's top left element is at the given row and column, neither above 2. Block (2, 0)
// starts at element 8 and takes elements 8, 9, 12 and 13.
SBlock2 fBlockOf(const float* pMatrix, int nRow, int nColumn)
{
    const float* p = pMatrix + 4 * nRow + nColumn;
    return {{p[0], p[1], p[4], p[5]}};
}

SBlock2 fMul(const SBlock2& A, const SBlock2& B)
{
    return {{A.m[0] * B.m[0] + A.m[1] * B.m[2], A.m[0] * B.m[1] + A.m[1] * B.m[3],
             A.m[2] * B.m[0] + A.m[3] * B.m[2], A.m[2] * B.m[1] + A.m[3] * B.m[3]}};
}

SBlock2 fAdd(const SBlock2& A, const SBlock2& B)
{
    return {{A.m[0] + B.m[0], A.m[1] + B.m[1], A.m[2] + B.m[2], A.m[3] + B.m[3]}};
}

SBlock2 fSub(const SBlock2& A, const SBlock2& B)
{
    return {{A.m[0] - B.m[0], A.m[1] - B.m[1], A.m[2] - B.m[2], A.m[3] - B.m[3]}};
}

SBlock2 fNeg(const SBlock2& A)
{
    return {{-A.m[0], -A.m[1], -A.m[2], -A.m[3]}};
}

// No singularity test: a zero determinant gives non-finite values.
SBlock2 fInverse(const SBlock2& A)
{
    const double dInverseDet = 1.0 / (A.m[0] * A.m[3] - A.m[1] * A.m[2]);
    return {{A.m[3] * dInverseDet, -A.m[1] * dInverseDet, -A.m[2] * dInverseDet, A.m[0] * dInverseDet}};
}

void fStoreBlock(float* pMatrix, int nRow, int nColumn, const SBlock2& A)
{
    float* p = pMatrix + 4 * nRow + nColumn;
    p[0] = static_cast<float>(A.m[0]);
    p[1] = static_cast<float>(A.m[1]);
    p[4] = static_cast<float>(A.m[2]);
    p[5] = static_cast<float>(A.m[3]);
}

// Assumes a last column of 0, 0, 0, 1 and does not read it. Each input value is copied before the
// first write, so pOut may be pIn.
void fInvertAffine(const float* pIn, float* pOut)
{
    const double a = pIn[0], b = pIn[1], c = pIn[2];
    const double d = pIn[4], e = pIn[5], f = pIn[6];
    const double g = pIn[8], h = pIn[9], k = pIn[10];
    // The cofactors already transposed, so a plain division by the determinant gives the inverse.
    // Entries 0, 3 and 6 are its first column, which is why they pair with a, b and c in the
    // determinant.
    const double Cofactor[9] = {
        e * k - f * h, c * h - b * k, b * f - c * e,
        f * g - d * k, a * k - c * g, c * d - a * f,
        d * h - e * g, b * g - a * h, a * e - b * d,
    };
    const double dDet = a * Cofactor[0] + b * Cofactor[3] + c * Cofactor[6];
    if (dDet == 0.0)
    {
        for (int i = 0; i < 16; ++i)
            pOut[i] = gIdentity4[i];
        return;
    }

    double Inverse[9];
    for (int i = 0; i < 9; ++i)
        Inverse[i] = Cofactor[i] / dDet;
    const double Translation[3] = {pIn[12], pIn[13], pIn[14]};
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            pOut[4 * i + j] = static_cast<float>(Inverse[3 * i + j]);
        pOut[4 * i + 3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
    {
        // Points are row vectors: p * M + t is undone by (p - t) * Inverse, so the new translation
        // is -t * Inverse. An identity 3x3 part with translation (1, 2, 3) gives (-1, -2, -3).
        const double dSum = Translation[0] * Inverse[j] + Translation[1] * Inverse[3 + j] +
                            Translation[2] * Inverse[6 + j];
        pOut[12 + j] = static_cast<float>(-dSum);
    }
    pOut[15] = 1.0f;
}

// Inverts by blocks through S = D - C * AInv * B, so both A and S must be invertible. The four
// blocks are copied out before anything is stored, so pOut may be pIn.
void fInvertGeneral(const float* pIn, float* pOut)
{
    const SBlock2 A = fBlockOf(pIn, 0, 0);
    const SBlock2 B = fBlockOf(pIn, 0, 2);
    const SBlock2 C = fBlockOf(pIn, 2, 0);
    const SBlock2 D = fBlockOf(pIn, 2, 2);

    const SBlock2 AInv = fInverse(A);
    const SBlock2 CAInv = fMul(C, AInv);
    const SBlock2 AInvB = fMul(AInv, B);
    const SBlock2 SInv = fInverse(fSub(D, fMul(CAInv, B)));
    const SBlock2 AInvBSInv = fMul(AInvB, SInv);

    fStoreBlock(pOut, 0, 0, fAdd(AInv, fMul(AInvBSInv, CAInv)));
    fStoreBlock(pOut, 0, 2, fNeg(AInvBSInv));
    fStoreBlock(pOut, 2, 0, fNeg(fMul(SInv, CAInv)));
    fStoreBlock(pOut, 2, 2, SInv);
}
}  // namespace

// Gives pA * pB. pOut must not be pB, because every row of the result reads all of pB.
void Mat3Multiply(const float* pA, const float* pB, float* pOut)
{
    for (int i = 0; i < 3; ++i)
    {
        // A row of pA is read before the same row of pOut is written, so
        // pOut may be pA.
        const double Row[3] = {pA[3 * i], pA[3 * i + 1], pA[3 * i + 2]};
        for (int j = 0; j < 3; ++j)
            pOut[3 * i + j] = static_cast<float>(Row[0] * pB[j] + Row[1] * pB[3 + j] + Row[2] * pB[6 + j]);
    }
}

// Gives pSecond * pFirst, in that order. Each column of pFirst is copied before the same column of
// pOut is written, so pOut may be pFirst, but not pSecond, whose rows are read again for every
// column.
void Mat4Multiply(const float* pFirst, const float* pSecond, float* pOut)
{
    for (int j = 0; j < 4; ++j)
    {
        const double Column[4] = {pFirst[j], pFirst[4 + j], pFirst[8 + j], pFirst[12 + j]};
        for (int i = 0; i < 4; ++i)
        {
            const float* pRow = pSecond + 4 * i;
            pOut[4 * i + j] = static_cast<float>(pRow[0] * Column[0] + pRow[1] * Column[1] +
                                                 pRow[2] * Column[2] + pRow[3] * Column[3]);
        }
    }
}

void Mat4Invert(const float* pIn, float* pOut)
{
    if (pIn[3] == 0.0f && pIn[7] == 0.0f && pIn[11] == 0.0f && pIn[15] == 1.0f)
        fInvertAffine(pIn, pOut);
    else
        fInvertGeneral(pIn, pOut);
}

// Gauss-Jordan elimination on the source with the identity beside it: once the left half is the
// identity, the right half is the inverse. A return of 0 leaves pResult untouched.
int InvertMatrix(const float* pSource, float* pResult)
{
    double A[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 8; ++j)
            A[i][j] = j < 4 ? pSource[i * 4 + j] : (j - 4 == i ? 1.0 : 0.0);
    for (int c = 0; c < 4; ++c)
    {
        // Taking the largest entry of the column limits rounding error and copes with a zero on
        // the diagonal of an invertible matrix.
        int nPivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(A[r][c]) > std::fabs(A[nPivot][c]))
                nPivot = r;
        if (A[nPivot][c] == 0.0)
            return 0;
        if (nPivot != c)
            for (int j = 0; j < 8; ++j)
            {
                double t = A[c][j];
                A[c][j] = A[nPivot][j];
                A[nPivot][j] = t;
            }
        const double fInv = 1.0 / A[c][c];
        for (int j = 0; j < 8; ++j)
            A[c][j] *= fInv;
        for (int r = 0; r < 4; ++r)
            if (r != c && A[r][c] != 0.0)
            {
                // Copied first, because A[r][c] itself changes while the row is reduced.
                const double f = A[r][c];
                for (int j = 0; j < 8; ++j)
                    A[r][j] -= f * A[c][j];
            }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            pResult[i * 4 + j] = static_cast<float>(A[i][j + 4]);
    return 1;
}
