// The eye-vector functions (diffuse specular colours, specular alphas,
// dynamic specular alphas, the environment coordinates) and the deform from
// the centre against a transcription of their one-vertex arithmetic: the
// same bits on random batches of every size up to the buffer's, so whole
// groups of four and the vertices after them are both covered. Batches put
// vertices at the eye and on lights (zero vectors), a hair from the eye
// (squared lengths of 0), lights out of range and without range, normals
// longer than one (powers above the table).
#include <cmath>
#include <cstdint>
#include <cstring>

#include "Geometry/SqrtTable.h"
#include "tests/effects/RenderBufferTest.h"

namespace
{
// Starts from the bits of x, halved and taken from a constant, then makes one Newton step: x = 4
// gives about 0.4831, then 0.4992, not 0.5. Keep the order of the products, since other rounding
// would change the last bits.
float fRefInvSqrt(float x)
{
    uint32_t n;
    std::memcpy(&n, &x, 4);
    n = 0x5F3759DFu - (n >> 1);
    float y;
    std::memcpy(&y, &n, 4);
    return y * (1.5f - 0.5f * x * y * y);
}

float fRefDot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Leaves v as it is when the squared length is 0. That covers tiny vectors too: 1e-25 squared
// underflows to 0, so v keeps its length of 1e-25.
void fRefNormalize(float* v)
{
    const float fLen2 = fRefDot(v, v);
    if (fLen2 == 0.0f)
        return;
    const float fInv = fRefInvSqrt(fLen2);
    if (fInv == 0.0f)
        return;
    for (int k = 0; k < 3; ++k)
        v[k] *= fInv;
}

// Mirrors L about N without normalizing N, so a long normal stretches R: N = (0, 0, 1.6) and L =
// (0, 0, 1) give d = 3.2 and a z of 4.12.
void fRefReflect(const float* N, const float* L, float* R)
{
    const float d = 2.0f * fRefDot(N, L);
    for (int k = 0; k < 3; ++k)
        R[k] = d * N[k] - L[k];
}

int fRefTrunc(float f)
{
    // The negated test also catches a NaN, for which the cast would be undefined. INT32_MIN is
    // what the x86 truncating conversion gives; its low byte is 0.
    if (!(f > -2147483648.0f && f < 2147483648.0f))
        return INT32_MIN;
    return static_cast<int>(f);
}

// p must not be negative, or the table index would be; the callers drop such p first. 0.5 reads
// entry 8191 and 1 reads entry 16383.
float fRefPower(float p)
{
    if (p <= 1.0f)
        return gSpecularTable[fRefTrunc(p * 16383.0f)];
    return static_cast<float>(std::pow(p, r_Shininess.mfValue));
}

void fRefToEye(int i, float* E)
{
    for (int k = 0; k < 3; ++k)
        E[k] = gViewOrigin[k] - gRBVerts[i].mXYZ[k];
    fRefNormalize(E);
}

int fRefStatic(int i)
{
    float E[3], R[3];
    fRefToEye(i, E);
    fRefReflect(gRBNormals[i].mXYZ, gSpecularLightDir, R);
    const float p = fRefDot(E, R);
    if (p < 0.0f)
        return 0;
    const int n = fRefTrunc(255.0f * fRefPower(p));
    // Only the top is capped: a power too large for an int has become INT32_MIN, which passes the
    // cap and ends as alpha 0, not 255.
    return static_cast<uint8_t>(n > 255 ? 255 : n);
}

int fRefDynamic(int i)
{
    // The lights add to the static alpha, or to 0 when the view's flag leaves that out.
    int n = gViewDef.mnFlags & VDF_NOSPECULARALPHA ? 0 : fRefStatic(i);
    for (int l = 0; l < gNumActiveDLights; ++l)
    {
        const SDynLight* pLight = gViewLights[l];
        if (!pLight || !(pLight->mfRadius > 0.0f))
            continue;
        float D[3];
        for (int k = 0; k < 3; ++k)
            D[k] = pLight->mObjOrigin[k] - gRBVerts[i].mXYZ[k];
        const float q = fRefDot(D, D);
        // The radius is held against the squared distance, so the light fades linearly in that
        // square: radius 100 and a vertex 5 away give q = 25 and a = 0.75. q has to be taken
        // before D is normalized.
        if (q > pLight->mfRadius)
            continue;
        fRefNormalize(D);
        const float a = (pLight->mfRadius - q) / pLight->mfRadius;
        float E[3], R[3];
        fRefToEye(i, E);
        fRefReflect(gRBNormals[i].mXYZ, D, R);
        const float p = fRefDot(E, R);
        if (p < 0.0f)
            continue;
        n += fRefTrunc(fRefPower(p) * a * 255.0f);
        n = n > 255 ? 255 : n;
    }
    return static_cast<uint8_t>(n);
}

// The colour channels of the diffuse specular colours, alpha untouched.
void fRefDiffuseSpecular(int i, SRBColor* pColor)
{
    float E[3], R[3];
    fRefToEye(i, E);
    fRefReflect(gRBNormals[i].mXYZ, gSpecularLightDir, R);
    const float p = fRefDot(E, R);
    // The fourth power is fixed, whatever r_Shininess says, and nothing caps the result: p = 1.1
    // gives 373, which the byte stores as 117.
    const int n = p >= 0.0f ? fRefTrunc(p * p * p * p * 255.0f) : 0;
    for (int c = 0; c < 3; ++c)
        pColor->mC[c] = static_cast<uint8_t>(n);
}

// Reflects the eye vector itself, not a light's. A unit R lands in 0..1, so (0, 0, 1) gives s =
// 0.5 and t = 0; longer normals can go outside.
void fRefEnvironment(int i, float* pS, float* pT)
{
    float E[3], R[3];
    fRefToEye(i, E);
    fRefReflect(gRBNormals[i].mXYZ, E, R);
    *pS = (1.0f + R[1]) * 0.5f;
    *pT = (1.0f - R[2]) * 0.5f;
}

// FastSqrt stands for itself: the deform's root is that function's.
void fRefFromCenter(SRBVertex* pVertex, float fMove)
{
    float D[3];
    for (int k = 0; k < 3; ++k)
        D[k] = pVertex->mXYZ[k] - gRBDeformCenter[k];
    const float fLen = FastSqrt(fRefDot(D, D));
    // A root of 0 adds D unscaled instead of dividing by it. Otherwise an offset of (3, 0, 4) and
    // a move of 10 add about 6 and 8. An inverse in place of the division could round differently.
    for (int k = 0; k < 3; ++k)
        pVertex->mXYZ[k] += (fLen != 0.0f ? D[k] / fLen : D[k]) * fMove;
}

// Comparing bits tells -0 from 0 and lets a NaN match the same NaN, which comparing floats would
// not.
uint32_t fBits(float f)
{
    uint32_t n;
    std::memcpy(&n, &f, 4);
    return n;
}

class RenderEvalExact : public CRenderBufferTest
{
protected:
    // The upper 24 bits of the seed fit a float exactly and give a fraction from 0 to just below
    // 1. The seed is fixed, so batches repeat from run to run; one more call shifts all values
    // after it.
    float mfRandom(float fLow, float fHigh)
    {
        mnSeed = mnSeed * 1664525u + 1013904223u;
        return fLow + (fHigh - fLow) * static_cast<float>(mnSeed >> 8) / 16777216.0f;
    }

    // Batch b of n vertices; some vertices sit on the eye (or a hair from it)
    // or on light 0.
    void mfBatch(int b, int n)
    {
        for (int k = 0; k < 3; ++k)
        {
            gViewOrigin[k] = mfRandom(-40.0f, 40.0f);
            gSpecularLightDir[k] = mfRandom(-1.0f, 1.0f);
        }
        for (int l = 0; l < 4; ++l)
        {
            for (int k = 0; k < 3; ++k)
                mLights[l].mObjOrigin[k] = mfRandom(-30.0f, 30.0f);
            // Light 2 is without range. The others reach the square root of their radius, so 2500
            // means 50 units.
            mLights[l].mfRadius = l == 2 ? 0.0f : mfRandom(10.0f, 2500.0f);
            gViewLights[l] = l == 3 && b % 2 ? nullptr : &mLights[l];
        }
        gNumActiveDLights = 4;
        if (b % 4 == 1)
            std::memset(gViewOrigin, 0, sizeof(gViewOrigin));
        gViewDef.mnFlags = b % 3 == 0 ? VDF_NOSPECULARALPHA : 0;
        for (int i = 0; i < n; ++i)
        {
            const float fNormal = i % 3 == 0 ? 1.6f : 1.0f;
            for (int k = 0; k < 3; ++k)
            {
                gRBVerts[i].mXYZ[k] = mfRandom(-20.0f, 20.0f);
                gRBNormals[i].mXYZ[k] = mfRandom(-fNormal, fNormal);
            }
            if ((i + b) % 7 == 0)
                std::memcpy(gRBVerts[i].mXYZ, gViewOrigin, sizeof(gViewOrigin));
            // Needs the eye at the origin, as set above for the same b: beside a coordinate like
            // 30, 1e-25 would vanish in the subtraction.
            if (b % 4 == 1 && (i + b) % 3 == 0)
                for (int k = 0; k < 3; ++k)
                    gRBVerts[i].mXYZ[k] = k == i % 3 ? 1e-25f : 0.0f;
            // Comes last, so it wins for a vertex that also matches one of the cases above.
            if ((i + b) % 5 == 0)
                std::memcpy(gRBVerts[i].mXYZ, mLights[0].mObjOrigin, sizeof(mLights[0].mObjOrigin));
            gRBOutColors[i] = SRBColor{{1, 2, 3, 4}};
            // Gives whole numbers from -2 to 1.
            gRBVerts[i].mnEdge = static_cast<int32_t>(mfRandom(0.0f, 4.0f)) - 2;
        }
        gRBNumVerts = n;
    }

    // gViewLights points into this array, so the lights live as long as the fixture.
    SDynLight mLights[4] = {};
    uint32_t mnSeed = 2024;
};
}  // namespace

TEST_F(RenderEvalExact, EyeVectorFunctionsGiveTheOneVertexBits)
{
    r_Shininess.mfValue = 7.5f;
    // fRefPower reads the table up to 1 and r_Shininess above it, so the exponent is set first and
    // then left alone for all batches.
    RB_BuildSpecularTable();
    for (int b = 0; b < 160; ++b)
    {
        const int n = 1 + b % TEST_MAX_VERTS;
        SCOPED_TRACE(testing::Message() << "batch " << b << " of " << n);
        mfBatch(b, n);

        SRBColor Colors[TEST_MAX_VERTS];
        // Copied before the call writes the colours, so that the reference starts from the same
        // alpha and the whole-colour comparison also shows the alpha kept.
        std::memcpy(Colors, gRBOutColors, n * sizeof(SRBColor));
        fEvalLightingDiffuseSpecular_C(gRBOutColors);
        for (int i = 0; i < n; ++i)
        {
            fRefDiffuseSpecular(i, &Colors[i]);
            EXPECT_EQ(gRBOutColors[i], Colors[i]) << "diffuse specular, vertex " << i;
        }

        fAlphaGenSpecular_C(gRBOutColors);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(gRBOutColors[i].mC[3], fRefStatic(i)) << "specular, vertex " << i;

        fAlphaGenDynSpecular_C(gRBOutColors);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(gRBOutColors[i].mC[3], fRefDynamic(i)) << "dynamic specular, vertex " << i;

        fTCGenEnvironment_C(gRBOutTexCoords[0]);
        for (int i = 0; i < n; ++i)
        {
            float s, t;
            fRefEnvironment(i, &s, &t);
            EXPECT_EQ(fBits(gRBOutTexCoords[0][i].mfS), fBits(s)) << "environment s, vertex " << i;
            EXPECT_EQ(fBits(gRBOutTexCoords[0][i].mfT), fBits(t)) << "environment t, vertex " << i;
        }
    }
}

TEST_F(RenderEvalExact, DeformFromTheCentreGivesTheOneVertexBits)
{
    BuildSqrtTable();
    for (int b = 0; b < 160; ++b)
    {
        const int n = 1 + b % TEST_MAX_VERTS;
        SCOPED_TRACE(testing::Message() << "batch " << b << " of " << n);
        mfBatch(b, n);
        // The centre on the eye: some vertices on it, some a hair from it.
        std::memcpy(gRBDeformCenter, gViewOrigin, sizeof(gViewOrigin));
        SRBVertex Expected[TEST_MAX_VERTS];
        SEfDeform Deform = {};
        Deform.mWave = mfWave(EWF_Sin, mfRandom(-2.0f, 2.0f), mfRandom(0.0f, 3.0f), 0.25f, 0.0f);
        gTime = mfRandom(0.0f, 10.0f);
        // The wave and gTime are the ones the deform is called with, so both sides move by the
        // same amount.
        const float fMove = EvalWaveForm2(&Deform.mWave, gTime);
        for (int i = 0; i < n; ++i)
        {
            // The deform changes gRBVerts in place, so the expected vertices are worked out before
            // it runs.
            Expected[i] = gRBVerts[i];
            fRefFromCenter(&Expected[i], fMove);
        }
        fFromCenterDeform_C(&Deform);
        for (int i = 0; i < n; ++i)
        {
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(fBits(gRBVerts[i].mXYZ[k]), fBits(Expected[i].mXYZ[k])) << "vertex " << i << ", axis " << k;
            EXPECT_EQ(gRBVerts[i].mnEdge, Expected[i].mnEdge) << "vertex " << i;
        }
    }
}
