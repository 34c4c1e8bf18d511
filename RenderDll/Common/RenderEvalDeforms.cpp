// Vertex deformations of the per-vertex table; they move gRBVerts along the
// normals (or away from the deform centre).
#include "Core/HostTable.h"
#include "RenderDll/Common/Render3D.h"
#include "RenderDll/Common/RenderEvalMath.h"
#include "RenderDll/Common/RenderVars.h"

namespace
{
// Whether vertex i stays in place: an edge vertex of an effector with
// NoDeformEdges.
bool fKeepsEdge(int i)
{
    return gRBVerts[i].mnEdge && gRBCurEffector && (gRBCurEffector->mnFlags & EF_NODEFORMEDGES);
}

void fMoveAlongNormal(int i, float fMove)
{
    float* v = gRBVerts[i].mXYZ;
    const float* pN = gRBNormals[i].mXYZ;
    v[0] += pN[0] * fMove;
    v[1] += pN[1] * fMove;
    v[2] += pN[2] * fMove;
}

float fVertexSum(int i)
{
    const float* v = gRBVerts[i].mXYZ;
    return v[0] + v[1] + v[2];
}
}  // namespace

void fWaveDeform_C(SEfDeform* pDeform)
{
    const SWaveForm& w = pDeform->mWave;
    const float* pTable;
    switch (w.meType)
    {
    case EWF_Sin: pTable = gSinTable; break;
    case EWF_Square: pTable = gSquareTable; break;
    case EWF_Triangle: pTable = gTriangleTable; break;
    default:
        gHost.mConsole->mfFatal(
            "ERROR: fWaveDeform_C called with invalid function '%d' in Effector '%s'\n", w.meType,
            fRBEffectorName());
        return;
    }
    const float fScale = w.mfAmp * r_WaveScale.mfValue;
    const float fTimePhase = gTime * w.mfFreq + w.mfPhase;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        if (fKeepsEdge(i))
            continue;
        float fMove;
        if (w.mfFreq == 0.0f)
            fMove = (gSinTable[fRBWaveIndex(w.mfPhase * WAVE_TABLE_SIZE)] + w.mfLevel) * fScale;
        else if (w.meType == EWF_Square)
            fMove = pTable[fRBWaveIndex(fTimePhase * WAVE_TABLE_SIZE)] * fScale + w.mfLevel;
        else
            fMove = pTable[fRBWaveIndex((fVertexSum(i) * pDeform->mfSpread + fTimePhase) *
                                        WAVE_TABLE_SIZE)] *
                        fScale +
                    w.mfLevel;
        fMoveAlongNormal(i, fMove);
    }
}

void fBulgeDeform_C(SEfDeform* pDeform)
{
    const SWaveForm& w = pDeform->mWave;
    const float fScale = w.mfAmp * r_WaveScale.mfValue;
    const float fTimePhase = gTime * w.mfFreq + w.mfPhase;
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        if (fKeepsEdge(i))
            continue;
        const float fSum = fVertexSum(i) + gRBTexCoords0[i].mfS + gRBTexCoords0[i].mfT;
        const int k = fRBWaveIndex((fSum * pDeform->mfSpread + fTimePhase) * WAVE_TABLE_SIZE);
        fMoveAlongNormal(i, gSinTable[k] * fScale + w.mfLevel);
    }
}

void fSqueezeDeform_C(SEfDeform* pDeform)
{
    const float fMove = EvalWaveForm(&pDeform->mWave);
    for (int i = 0; i < gRBNumVerts; ++i)
        if (!fKeepsEdge(i))
            fMoveAlongNormal(i, fMove);
}

void fFromCenterDeform_C(SEfDeform* pDeform)
{
    const float fSpawn = gRBCurObject ? gRBCurObject->mfSpawnTime : 0.0f;
    const float fMove = EvalWaveForm2(&pDeform->mWave, gTime - fSpawn);
    for (int i = 0; i < gRBNumVerts; ++i)
    {
        float* v = gRBVerts[i].mXYZ;
        float D[3] = {v[0] - gRBDeformCenter[0], v[1] - gRBDeformCenter[1],
                      v[2] - gRBDeformCenter[2]};
        const float fLen = FastSqrt(fRBDot(D, D));
        if (fLen != 0.0f)
            for (float& c : D)
                c /= fLen;
        for (int k = 0; k < 3; ++k)
            v[k] += D[k] * fMove;
    }
}
