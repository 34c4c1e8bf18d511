/*
 * Replays a recorded Direct3D 7 event log in software for a single screen pixel and reports its
 * final colour, a trace of the draws that reached it and the first thing the model could not
 * handle. State events update a private copy of the device state, so a draw sees the state in
 * force at its place in the log, and event order therefore matters. Each draw is split into
 * triangles, whose vertices are decoded to clip space, tested against the pixel, shaded through
 * the texture stages and merged into one running colour and depth. Unsupported features record an
 * error and the replay carries on, so a caller should look at mError before relying on the colour.
 */
#include "tests/scenes/StandinPointEval.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
struct SRgba
{
    float r = 0, g = 0, b = 0, a = 0;
};

// Splits a packed ARGB value into floats from 0 to 1. For example 0x80FF0000 gives r = 1, g = b =
// 0 and a = 128/255, about 0.502.
SRgba fUnpack(DWORD n)
{
    return {((n >> 16) & 0xFF) / 255.0f, ((n >> 8) & 0xFF) / 255.0f, (n & 0xFF) / 255.0f, ((n >> 24) & 0xFF) / 255.0f};
}

float fSat(float f) { return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f); }

SRgba fSat(const SRgba& c) { return {fSat(c.r), fSat(c.g), fSat(c.b), fSat(c.a)}; }

// Reinterprets the bits rather than converting the number, because Direct3D passes float render
// states such as the fog range through DWORDs: 0x3F800000 becomes 1.0. memcpy does this without
// breaking the aliasing rules.
float fFloatOf(DWORD n)
{
    float f;
    std::memcpy(&f, &n, 4);
    return f;
}

// One vertex of a draw, as the fixed function sees it.
struct SVertex
{
    float mClip[4];   // clip-space position
    float mWorld[3];  // world position (transformed vertices only)
    SRgba mDiffuse;
    // The alpha doubles as the per-vertex fog factor when table fog is off.
    SRgba mSpecular;
    float mTex[8][2];
};

// Treats v as a row vector, so translation sits in the fourth row of m. pOut must not overlap v,
// since v is still being read while results are written.
void fMultiply(const float* v, const D3DMATRIX& m, float* pOut)
{
    for (int c = 0; c < 4; ++c)
        pOut[c] = v[0] * m.m[0][c] + v[1] * m.m[1][c] + v[2] * m.m[2][c] + v[3] * m.m[3][c];
}

// With row vectors, transforming by the result equals transforming by a and then by b, so the
// matrix to apply first goes on the left.
D3DMATRIX fProduct(const D3DMATRIX& a, const D3DMATRIX& b)
{
    D3DMATRIX r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

class CPixelReplay
{
public:
    // Start is copied, so the replay never changes the caller's snapshot and several pixels can be
    // replayed from the same one.
    CPixelReplay(const SStandinState& Start, int x, int y) : mState(Start), mnX(x), mnY(y) {}

    // Applies one event to the replay. Indices outside the state tables and unknown event kinds
    // are dropped without recording an error.
    void mfEvent(const SStandinLog& Log, const SStandinEvent& Event)
    {
        switch (Event.meKind)
        {
        case SEV_RENDERSTATE:
            if (Event.mnState < 256)
                mState.mnRenderStates[Event.mnState] = Event.mnValue;
            break;
        case SEV_STAGESTATE:
            if (Event.mnStage < 8 && Event.mnState < 32)
                mState.mnStageStates[Event.mnStage][Event.mnState] = Event.mnValue;
            // D3DTSS_ADDRESS is shorthand for both axes. Sampling reads only the U and V entries,
            // so the value has to be spread to them here; a later U or V event can still override
            // one axis.
            if (Event.mnStage < 8 && Event.mnState == D3DTSS_ADDRESS)
                mState.mnStageStates[Event.mnStage][D3DTSS_ADDRESSU] =
                    mState.mnStageStates[Event.mnStage][D3DTSS_ADDRESSV] = Event.mnValue;
            break;
        case SEV_TEXTURE:
            if (Event.mnStage < 8)
                mState.mpTextures[Event.mnStage] = Event.mpSurface;
            break;
        case SEV_TRANSFORM:
            if (Event.mnState < 32)
                mState.mTransforms[Event.mnState] = Event.mMatrix;
            break;
        case SEV_VIEWPORT:
            mState.mViewport = Event.mViewport;
            break;
        case SEV_CLIPPLANE:
            if (Event.mnStage < 32)
                std::memcpy(mState.mPlanes[Event.mnStage], Event.mPlane, sizeof(Event.mPlane));
            break;
        case SEV_CLEAR:
            mfClear(Event);
            break;
        case SEV_DRAW:
            if (Event.mnDraw >= 0 && size_t(Event.mnDraw) < Log.mDraws.size())
                mfDraw(Log.mDraws[size_t(Event.mnDraw)], Event.mnDraw);
            break;
        default:
            break;
        }
    }

    // Rounds each channel to the nearest byte, so 0.5 becomes 127.5 and then 128. Alpha takes part
    // in blending but is left out of the packed colour.
    SStandinPixel mfResult()
    {
        const SRgba c = fSat(mColor);
        mResult.mnColor = uint32_t(std::lround(c.r * 255)) << 16 | uint32_t(std::lround(c.g * 255)) << 8 |
                          uint32_t(std::lround(c.b * 255));
        return mResult;
    }

private:
    DWORD mfRS(D3DRENDERSTATETYPE e) const { return mState.mnRenderStates[e]; }
    DWORD mfSS(int nStage, D3DTEXTURESTAGESTATETYPE e) const { return mState.mnStageStates[nStage][e]; }

    // The range is half-open: with dwX = 10 and dwWidth = 20, columns 10 to 29 are inside. Clears
    // and draws both depend on this test, using the viewport current at that event.
    bool mfInViewport() const
    {
        const D3DVIEWPORT7& V = mState.mViewport;
        return mnX >= int(V.dwX) && mnX < int(V.dwX + V.dwWidth) && mnY >= int(V.dwY) &&
               mnY < int(V.dwY + V.dwHeight);
    }

    // Keeps only the first message, since later ones may merely follow from it. It does not stop
    // the replay.
    void mfError(const std::string& Text)
    {
        if (mResult.mError.empty())
            mResult.mError = Text;
    }

    void mfClear(const SStandinEvent& Event)
    {
        if (!mfInViewport())
            return;
        if (Event.mnRects)
            mResult.mTrace += " (clear with rectangles taken as the viewport)";
        // Colour and depth are cleared independently by flag; a value whose flag is absent keeps
        // what earlier events left there.
        if (Event.mnState & D3DCLEAR_TARGET)
            mColor = fUnpack(Event.mnValue);
        if (Event.mnState & D3DCLEAR_ZBUFFER)
            mfDepth = Event.mfZ;
    }

    // Reads vertex n into clip space using the transforms and viewport current at the draw.
    // Returns false for an index past the vertex data or an unsupported position format, and the
    // caller then drops the whole triangle.
    bool mfDecode(const SStandinDraw& Draw, DWORD n, SVertex* pOut)
    {
        if (n >= Draw.mnVertices)
            return false;
        const BYTE* p = &Draw.mVertexData[n * Draw.mnStride];
        const DWORD nFVF = Draw.mnFVF;
        SVertex& V = *pOut;
        // Zeroes everything first, so texture sets absent from the format read as (0, 0). White
        // diffuse and black specular then stand in for colours the format lacks.
        V = SVertex();
        V.mDiffuse = {1, 1, 1, 1};
        V.mSpecular = {0, 0, 0, 0};
        float Pos[4] = {0, 0, 0, 1};
        const DWORD nPosition = nFVF & D3DFVF_POSITION_MASK;
        if (nPosition == D3DFVF_XYZ)
        {
            std::memcpy(Pos, p, 12);
            p += 12;
            const D3DMATRIX& World = mState.mTransforms[D3DTRANSFORMSTATE_WORLD];
            float W[4];
            fMultiply(Pos, World, W);
            // The world position is kept because user clip planes are tested in world space, not
            // clip space.
            std::memcpy(V.mWorld, W, 12);
            const D3DMATRIX ViewProj =
                fProduct(mState.mTransforms[D3DTRANSFORMSTATE_VIEW], mState.mTransforms[D3DTRANSFORMSTATE_PROJECTION]);
            fMultiply(W, ViewProj, V.mClip);
        }
        else if (nPosition == D3DFVF_XYZRHW)
        {
            float S[4];
            std::memcpy(S, p, 16);
            p += 16;
            // Screen position back to clip space: w = 1 / rhw.
            const D3DVIEWPORT7& VP = mState.mViewport;
            const float w = S[3] != 0.0f ? 1.0f / S[3] : 1.0f;
            // Inverts the viewport mapping: with dwX = 0 and dwWidth = 640, screen x = 320 gives
            // nx = 0. Y is flipped because screen rows grow downwards. Multiplying by w lets these
            // vertices share the homogeneous rasteriser, which divides it out again.
            const float nx = (S[0] - float(VP.dwX)) / float(VP.dwWidth) * 2.0f - 1.0f;
            const float ny = 1.0f - (S[1] - float(VP.dwY)) / float(VP.dwHeight) * 2.0f;
            V.mClip[0] = nx * w;
            V.mClip[1] = ny * w;
            V.mClip[2] = S[2] * w;
            V.mClip[3] = w;
        }
        else
        {
            mfError("vertex position format " + std::to_string(nPosition));
            return false;
        }
        // From here p walks the optional fields in the fixed order of the vertex format. Fields
        // the replay does not use must still be skipped, or every later field would be read from
        // the wrong offset.
        if (nFVF & D3DFVF_NORMAL)
            p += 12;
        if (nFVF & D3DFVF_RESERVED1)
            p += 4;
        if (nFVF & D3DFVF_DIFFUSE)
        {
            DWORD c;
            std::memcpy(&c, p, 4);
            p += 4;
            V.mDiffuse = fUnpack(c);
        }
        if (nFVF & D3DFVF_SPECULAR)
        {
            DWORD c;
            std::memcpy(&c, p, 4);
            p += 4;
            V.mSpecular = fUnpack(c);
        }
        const DWORD nSets = (nFVF & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
        // The upper 16 bits hold two bits per set for its coordinate count, and zero means two
        // floats. Only then is the 8-byte step below right, so any other value is reported.
        if (nFVF >> 16)
            mfError("texture coordinates other than two-dimensional");
        for (DWORD t = 0; t < nSets && t < 8; ++t, p += 8)
            std::memcpy(V.mTex[t], p, 8);
        return true;
    }

    // A texel of the surface bound at the stage, point-sampled.
    SRgba mfSample(int nStage, float u, float v)
    {
        // Texels are read during the replay, not when the draw was recorded, so the surface must
        // still be alive and holds whatever was written to it last. An unbound stage samples as
        // opaque white.
        IDirectDrawSurface7* pSurface = mState.mpTextures[nStage];
        if (!pSurface)
            return {1, 1, 1, 1};
        DDSURFACEDESC2 Desc;
        if (!fStandinSurfaceDesc(pSurface, &Desc))
        {
            mfError("a texture bound at stage " + std::to_string(nStage) + " is no longer alive");
            return {1, 1, 1, 1};
        }
        auto Address = [](float f, int n, DWORD nMode) {
            // With n = 4, f = -0.25 gives i = -1: clamping yields 0 and wrapping yields 3. The
            // extra + n is needed because % keeps the sign of a negative i. Every mode other than
            // clamp takes the wrapping path.
            int i = int(std::floor(f * float(n)));
            if (nMode == D3DTADDRESS_CLAMP)
                return std::min(std::max(i, 0), n - 1);
            i %= n;
            return i < 0 ? i + n : i;
        };
        const int w = int(Desc.dwWidth), h = int(Desc.dwHeight);
        const int x = Address(u, w, mfSS(nStage, D3DTSS_ADDRESSU));
        const int y = Address(v, h, mfSS(nStage, D3DTSS_ADDRESSV));
        const DDPIXELFORMAT& F = Desc.ddpfPixelFormat;
        if (!(F.dwFlags & DDPF_RGB))
        {
            mfError("a texture that is not RGB");
            return {1, 1, 1, 1};
        }
        const DWORD nBytes = F.dwRGBBitCount / 8;
        // Starts at zero because a 16-bit texel fills only the low two bytes.
        DWORD n = 0;
        std::memcpy(&n, static_cast<const BYTE*>(Desc.lpSurface) + y * Desc.lPitch + x * nBytes, nBytes);
        // Scales a masked field by its own maximum, so any bit width maps to 0 to 1. Mask 0x07E0
        // has shift 5 and maximum 63, so a field of 21 gives 1/3. An empty mask must return early,
        // or the shift search would find no set bit.
        auto Channel = [n](DWORD nMask, float fNone) {
            if (!nMask)
                return fNone;
            int nShift = 0;
            while (!((nMask >> nShift) & 1))
                ++nShift;
            const DWORD nMax = nMask >> nShift;
            return float((n & nMask) >> nShift) / float(nMax);
        };
        // Without DDPF_ALPHAPIXELS the alpha mask is ignored and the texel counts as opaque.
        const DWORD nAlphaMask = (F.dwFlags & DDPF_ALPHAPIXELS) ? F.dwRGBAlphaBitMask : 0;
        return {Channel(F.dwRBitMask, 0), Channel(F.dwGBitMask, 0), Channel(F.dwBBitMask, 0), Channel(nAlphaMask, 1)};
    }

    // The sources a stage argument can select. mCurrent and mTexture change from stage to stage;
    // the others stay fixed for the pixel.
    struct SInputs
    {
        SRgba mDiffuse, mSpecular, mCurrent, mTexture, mFactor;
    };

    static SRgba fArg(DWORD nArg, const SInputs& In)
    {
        SRgba c;
        switch (nArg & D3DTA_SELECTMASK)
        {
        case D3DTA_DIFFUSE: c = In.mDiffuse; break;
        case D3DTA_CURRENT: c = In.mCurrent; break;
        case D3DTA_TEXTURE: c = In.mTexture; break;
        case D3DTA_TFACTOR: c = In.mFactor; break;
        default: c = In.mSpecular; break;
        }
        // Complement comes before alpha replication, so an alpha of 0.25 with both flags set
        // yields 0.75 in all four channels.
        if (nArg & D3DTA_COMPLEMENT)
            c = {1 - c.r, 1 - c.g, 1 - c.b, 1 - c.a};
        if (nArg & D3DTA_ALPHAREPLICATE)
            c.r = c.g = c.b = c.a;
        return c;
    }

    // One channel of a stage operation; false for an operation not modelled.
    static bool fOp(DWORD nOp, float a1, float a2, const SInputs& In, float* pOut)
    {
        // pOut is written only for a known operation, so on false the caller keeps its previous
        // value. Results are clamped at every stage, so a MODULATE2X of 0.8 and 0.9 passes on 1,
        // not 1.44.
        float f = 0;
        switch (nOp)
        {
        case D3DTOP_SELECTARG1: f = a1; break;
        case D3DTOP_SELECTARG2: f = a2; break;
        case D3DTOP_MODULATE: f = a1 * a2; break;
        case D3DTOP_MODULATE2X: f = 2 * a1 * a2; break;
        case D3DTOP_MODULATE4X: f = 4 * a1 * a2; break;
        case D3DTOP_ADD: f = a1 + a2; break;
        case D3DTOP_ADDSIGNED: f = a1 + a2 - 0.5f; break;
        case D3DTOP_ADDSIGNED2X: f = 2 * (a1 + a2 - 0.5f); break;
        case D3DTOP_SUBTRACT: f = a1 - a2; break;
        case D3DTOP_ADDSMOOTH: f = a1 + a2 - a1 * a2; break;
        case D3DTOP_BLENDDIFFUSEALPHA: f = a1 * In.mDiffuse.a + a2 * (1 - In.mDiffuse.a); break;
        case D3DTOP_BLENDTEXTUREALPHA: f = a1 * In.mTexture.a + a2 * (1 - In.mTexture.a); break;
        case D3DTOP_BLENDFACTORALPHA: f = a1 * In.mFactor.a + a2 * (1 - In.mFactor.a); break;
        case D3DTOP_BLENDCURRENTALPHA: f = a1 * In.mCurrent.a + a2 * (1 - In.mCurrent.a); break;
        case D3DTOP_BLENDTEXTUREALPHAPM: f = a1 + a2 * (1 - In.mTexture.a); break;
        default: return false;
        }
        *pOut = fSat(f);
        return true;
    }

    // Runs the texture stages in order, each reading the previous stage's result through mCurrent.
    // Stage 0 sees the diffuse colour there, which is also the result when stage 0 is disabled.
    SRgba mfStages(const SVertex& V)
    {
        SInputs In;
        In.mDiffuse = V.mDiffuse;
        In.mSpecular = V.mSpecular;
        In.mCurrent = V.mDiffuse;
        In.mFactor = fUnpack(mfRS(D3DRENDERSTATE_TEXTUREFACTOR));
        for (int s = 0; s < 8; ++s)
        {
            const DWORD nColorOp = mfSS(s, D3DTSS_COLOROP);
            // The first disabled colour operation ends the cascade, even if later stages are set
            // up.
            if (nColorOp == D3DTOP_DISABLE)
                break;
            const DWORD nIndex = mfSS(s, D3DTSS_TEXCOORDINDEX);
            if (nIndex >> 16)
                mfError("generated texture coordinates at stage " + std::to_string(s));
            float u = V.mTex[nIndex & 7][0], v = V.mTex[nIndex & 7][1];
            const DWORD nTransform = mfSS(s, D3DTSS_TEXTURETRANSFORMFLAGS);
            if (nTransform == D3DTTFF_COUNT2)
            {
                // The 1 in third place makes the matrix's third row the translation for
                // two-dimensional coordinates: u = 0.25 with a scale of 2 and an offset of 0.5 in
                // that row gives 1.
                const float In4[4] = {u, v, 1, 0};
                float Out[4];
                fMultiply(In4, mState.mTransforms[D3DTRANSFORMSTATE_TEXTURE0 + s], Out);
                u = Out[0];
                v = Out[1];
            }
            else if (nTransform != D3DTTFF_DISABLE)
                mfError("texture transform flags " + std::to_string(nTransform));
            In.mTexture = mfSample(s, u, v);
            const SRgba c1 = fArg(mfSS(s, D3DTSS_COLORARG1), In), c2 = fArg(mfSS(s, D3DTSS_COLORARG2), In);
            // Starting from mCurrent lets alpha pass through when the alpha operation is disabled,
            // and leaves the colour unchanged when the operation is not modelled.
            SRgba Out = In.mCurrent;
            if (!fOp(nColorOp, c1.r, c2.r, In, &Out.r) || !fOp(nColorOp, c1.g, c2.g, In, &Out.g) ||
                !fOp(nColorOp, c1.b, c2.b, In, &Out.b))
                mfError("colour operation " + std::to_string(nColorOp) + " at stage " + std::to_string(s));
            const DWORD nAlphaOp = mfSS(s, D3DTSS_ALPHAOP);
            if (nAlphaOp != D3DTOP_DISABLE)
            {
                const SRgba a1 = fArg(mfSS(s, D3DTSS_ALPHAARG1), In), a2 = fArg(mfSS(s, D3DTSS_ALPHAARG2), In);
                if (!fOp(nAlphaOp, a1.a, a2.a, In, &Out.a))
                    mfError("alpha operation " + std::to_string(nAlphaOp) + " at stage " + std::to_string(s));
            }
            // Assigned only after both colour and alpha are computed, so the alpha arguments still
            // see the previous stage's value.
            In.mCurrent = Out;
        }
        return In.mCurrent;
    }

    // a is the incoming value and b the stored or reference one. Values not listed, D3DCMP_ALWAYS
    // among them, pass.
    static bool fCompare(DWORD nFunc, float a, float b)
    {
        switch (nFunc)
        {
        case D3DCMP_NEVER: return false;
        case D3DCMP_LESS: return a < b;
        case D3DCMP_EQUAL: return a == b;
        case D3DCMP_LESSEQUAL: return a <= b;
        case D3DCMP_GREATER: return a > b;
        case D3DCMP_NOTEQUAL: return a != b;
        case D3DCMP_GREATEREQUAL: return a >= b;
        default: return true;
        }
    }

    // bSource matters only for the two BOTH modes, where source and destination take opposite
    // factors: with Src.a = 0.25, BOTHSRCALPHA gives 0.25 to the source and 0.75 to the
    // destination.
    static SRgba fFactor(DWORD nBlend, const SRgba& Src, const SRgba& Dst, bool bSource)
    {
        switch (nBlend)
        {
        case D3DBLEND_ZERO: return {0, 0, 0, 0};
        case D3DBLEND_ONE: return {1, 1, 1, 1};
        case D3DBLEND_SRCCOLOR: return Src;
        case D3DBLEND_INVSRCCOLOR: return {1 - Src.r, 1 - Src.g, 1 - Src.b, 1 - Src.a};
        case D3DBLEND_SRCALPHA: return {Src.a, Src.a, Src.a, Src.a};
        case D3DBLEND_INVSRCALPHA: return {1 - Src.a, 1 - Src.a, 1 - Src.a, 1 - Src.a};
        case D3DBLEND_DESTALPHA: return {Dst.a, Dst.a, Dst.a, Dst.a};
        case D3DBLEND_INVDESTALPHA: return {1 - Dst.a, 1 - Dst.a, 1 - Dst.a, 1 - Dst.a};
        case D3DBLEND_DESTCOLOR: return Dst;
        case D3DBLEND_INVDESTCOLOR: return {1 - Dst.r, 1 - Dst.g, 1 - Dst.b, 1 - Dst.a};
        case D3DBLEND_SRCALPHASAT:
        {
            const float f = std::min(Src.a, 1 - Dst.a);
            return {f, f, f, 1};
        }
        case D3DBLEND_BOTHSRCALPHA:
        {
            const float f = bSource ? Src.a : 1 - Src.a;
            return {f, f, f, f};
        }
        default:
        {
            const float f = bSource ? 1 - Src.a : Src.a;
            return {f, f, f, f};
        }
        }
    }

    // Returns the share of the pixel's own colour to keep; 1 means no fog. Linear fog from 10 to
    // 110 at distance 35 gives 75/100 = 0.75. The caller handles D3DFOG_NONE, so the default case
    // is squared exponential.
    float mfFog(float fDepth, float w) const
    {
        const DWORD nMode = mfRS(D3DRENDERSTATE_FOGTABLEMODE);
        const float fStart = fFloatOf(mfRS(D3DRENDERSTATE_FOGSTART)), fEnd = fFloatOf(mfRS(D3DRENDERSTATE_FOGEND));
        const float fDensity = fFloatOf(mfRS(D3DRENDERSTATE_FOGDENSITY));
        // Transformed vertices supply w as the distance; pre-transformed ones pass 0 and fall back
        // to depth.
        const float d = w > 0 ? w : fDepth;
        switch (nMode)
        {
        case D3DFOG_LINEAR: return fEnd != fStart ? fSat((fEnd - d) / (fEnd - fStart)) : 1.0f;
        case D3DFOG_EXP: return std::exp(-fDensity * d);
        default: return std::exp(-(fDensity * d) * (fDensity * d));
        }
    }

    // One triangle of a draw at the pixel.
    void mfTriangle(const SVertex* V[3], bool bTransformed, int nDraw)
    {
        // Homogeneous rasterisation: E = M^-1 (nx, ny, 1) over the clip
        // positions' (x, y, w); the pixel is inside when every E is >= 0.
        const D3DVIEWPORT7& VP = mState.mViewport;
        // Samples at the pixel centre: column 0 of a 4-pixel viewport at dwX = 0 gives 0.5 / 4 * 2
        // - 1 = -0.75.
        const float nx = (float(mnX) + 0.5f - float(VP.dwX)) / float(VP.dwWidth) * 2.0f - 1.0f;
        const float ny = 1.0f - (float(mnY) + 0.5f - float(VP.dwY)) / float(VP.dwHeight) * 2.0f;
        double M[3][3];
        for (int k = 0; k < 3; ++k)
        {
            M[0][k] = V[k]->mClip[0];
            M[1][k] = V[k]->mClip[1];
            M[2][k] = V[k]->mClip[3];
        }
        const double fDet = M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                            M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                            M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
        // A near-zero determinant means the triangle is edge-on or degenerate; it covers no area
        // and could not be inverted.
        if (std::fabs(fDet) < 1e-12)
            return;
        const DWORD nCull = mfRS(D3DRENDERSTATE_CULLMODE);
        // fDet > 0: counter-clockwise on the screen.
        if ((nCull == D3DCULL_CCW && fDet > 0) || (nCull == D3DCULL_CW && fDet < 0))
            return;
        double Adj[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
            {
                // The cyclic indices give the cofactors with their signs already included, and
                // swapping rows with columns makes this the adjugate. Dividing by fDet later
                // completes the inverse.
                const int r0 = (j + 1) % 3, r1 = (j + 2) % 3, c0 = (i + 1) % 3, c1 = (i + 2) % 3;
                Adj[i][j] = M[r0][c0] * M[r1][c1] - M[r0][c1] * M[r1][c0];
            }
        double E[3], fSum = 0;
        for (int i = 0; i < 3; ++i)
        {
            E[i] = (Adj[i][0] * nx + Adj[i][1] * ny + Adj[i][2]) / fDet;
            fSum += E[i];
        }
        // fSum equals 1 / w at the pixel, so this rejects points behind the eye. That is why
        // triangles need no clipping before rasterisation.
        if (fSum <= 0)
            return;
        // A pixel on an edge belongs to one of the two triangles sharing it:
        // the one whose edge function rises along +x (or along +y when flat
        // in x).
        for (int i = 0; i < 3; ++i)
            if (E[i] < 0 || (E[i] == 0 && !(Adj[i][0] / fDet > 0 || (Adj[i][0] == 0 && Adj[i][1] / fDet > 0))))
                return;
        // Normalising makes the weights perspective-correct. Halfway on screen between vertices
        // with w = 1 and w = 3, E is 0.5 and 0.1667, so the weights are 0.75 and 0.25 and the
        // mixed w is 1.5.
        float b[3];
        for (int i = 0; i < 3; ++i)
            b[i] = float(E[i] / fSum);
        auto Mix = [&](auto Get) { return b[0] * Get(*V[0]) + b[1] * Get(*V[1]) + b[2] * Get(*V[2]); };
        const float z = Mix([](const SVertex& v) { return v.mClip[2]; });
        const float w = Mix([](const SVertex& v) { return v.mClip[3]; });
        if (z < 0 || z > w)
            return;  // outside the near or far plane
        const DWORD nPlanes = mfRS(D3DRENDERSTATE_CLIPPLANEENABLE);
        if (nPlanes && !bTransformed)
            mfError("user clip planes enabled for pre-transformed vertices (draw " + std::to_string(nDraw) + ")");
        if (bTransformed)
            for (int p = 0; p < 32; ++p)
            {
                if (!((nPlanes >> p) & 1))
                    continue;
                // A plane keeps points where the dot product with (x, y, z, 1) is not negative:
                // (0, 1, 0, -2) drops a point at y = 1, since 1 - 2 = -1.
                const float* P = mState.mPlanes[p];
                float fDot = P[3];
                for (int i = 0; i < 3; ++i)
                    fDot += P[i] * Mix([i](const SVertex& v) { return v.mWorld[i]; });
                if (fDot < 0)
                    return;
            }

        // Only the colours and texture coordinates are filled in, as those are all that mfStages
        // and the steps below read.
        SVertex Pixel;
        auto MixColor = [&](SRgba SVertex::*pField) {
            return SRgba{Mix([&](const SVertex& v) { return (v.*pField).r; }),
                         Mix([&](const SVertex& v) { return (v.*pField).g; }),
                         Mix([&](const SVertex& v) { return (v.*pField).b; }),
                         Mix([&](const SVertex& v) { return (v.*pField).a; })};
        };
        Pixel.mDiffuse = MixColor(&SVertex::mDiffuse);
        Pixel.mSpecular = MixColor(&SVertex::mSpecular);
        for (int t = 0; t < 8; ++t)
            for (int c = 0; c < 2; ++c)
                Pixel.mTex[t][c] = Mix([t, c](const SVertex& v) { return v.mTex[t][c]; });
        SRgba Src = mfStages(Pixel);

        // Alpha is compared on the 0 to 255 scale of the reference, so 0.5 is tested as 128. A
        // pixel failing here or at the depth test leaves both colour and depth untouched.
        if (mfRS(D3DRENDERSTATE_ALPHATESTENABLE) &&
            !fCompare(mfRS(D3DRENDERSTATE_ALPHAFUNC), std::round(Src.a * 255.0f), float(mfRS(D3DRENDERSTATE_ALPHAREF))))
            return;
        // Depth as a 24-bit buffer holds it.
        const float fDepth =
            float(std::round((VP.dvMinZ + z / w * (VP.dvMaxZ - VP.dvMinZ)) * 16777215.0) / 16777215.0);
        if (mfRS(D3DRENDERSTATE_ZENABLE) && !fCompare(mfRS(D3DRENDERSTATE_ZFUNC), fDepth, mfDepth))
            return;
        // Specular is added after texturing and before fog, so fog also covers the highlight.
        // Neither step changes alpha, which blending still needs.
        if (mfRS(D3DRENDERSTATE_SPECULARENABLE))
        {
            Src.r = fSat(Src.r + Pixel.mSpecular.r);
            Src.g = fSat(Src.g + Pixel.mSpecular.g);
            Src.b = fSat(Src.b + Pixel.mSpecular.b);
        }
        if (mfRS(D3DRENDERSTATE_FOGENABLE))
        {
            const float f = mfRS(D3DRENDERSTATE_FOGTABLEMODE) != D3DFOG_NONE ? mfFog(fDepth, bTransformed ? w : 0)
                                                                               : Pixel.mSpecular.a;
            const SRgba Fog = fUnpack(mfRS(D3DRENDERSTATE_FOGCOLOR));
            Src.r = f * Src.r + (1 - f) * Fog.r;
            Src.g = f * Src.g + (1 - f) * Fog.g;
            Src.b = f * Src.b + (1 - f) * Fog.b;
        }
        if (mfRS(D3DRENDERSTATE_ALPHABLENDENABLE))
        {
            // Dst refers to mColor itself; the whole new colour is computed before the assignment,
            // so each channel blends with the old value. A source red of 1 at alpha 0.25 over 0.2
            // gives 0.25 + 0.75 * 0.2 = 0.4 with the usual alpha factors.
            const SRgba& Dst = mColor;
            const SRgba fs = fFactor(mfRS(D3DRENDERSTATE_SRCBLEND), Src, Dst, true);
            const SRgba fd = fFactor(mfRS(D3DRENDERSTATE_DESTBLEND), Src, Dst, false);
            mColor = fSat(SRgba{Src.r * fs.r + Dst.r * fd.r, Src.g * fs.g + Dst.g * fd.g, Src.b * fs.b + Dst.b * fd.b,
                                Src.a * fs.a + Dst.a * fd.a});
        }
        else
            mColor = fSat(Src);
        // Depth is written only while depth testing is on, whatever ZWRITEENABLE says.
        if (mfRS(D3DRENDERSTATE_ZENABLE) && mfRS(D3DRENDERSTATE_ZWRITEENABLE))
            mfDepth = fDepth;
        char szLine[96];
        std::snprintf(szLine, sizeof(szLine), " [draw %d -> %02X%02X%02X]", nDraw, int(mColor.r * 255 + 0.5f),
                      int(mColor.g * 255 + 0.5f), int(mColor.b * 255 + 0.5f));
        mResult.mTrace += szLine;
    }

    // Breaks a draw into triangles in submission order, which blending and depth depend on.
    // Rejected draws and pixels outside the viewport leave no trace entry.
    void mfDraw(const SStandinDraw& Draw, int nDraw)
    {
        if (Draw.mbRejected || !mfInViewport())
            return;
        const bool bTransformed = (Draw.mnFVF & D3DFVF_POSITION_MASK) == D3DFVF_XYZ;
        const DWORD nCount = Draw.mbIndexed ? DWORD(Draw.mIndices.size()) : Draw.mnVertices;
        // Maps a position in the draw to a vertex number, so the loops below serve indexed and
        // plain draws alike.
        auto Index = [&](DWORD i) { return Draw.mbIndexed ? DWORD(Draw.mIndices[i]) : i; };
        auto Triangle = [&](DWORD a, DWORD b, DWORD c) {
            SVertex Verts[3];
            if (!mfDecode(Draw, Index(a), &Verts[0]) || !mfDecode(Draw, Index(b), &Verts[1]) ||
                !mfDecode(Draw, Index(c), &Verts[2]))
                return;
            const SVertex* p[3] = {&Verts[0], &Verts[1], &Verts[2]};
            mfTriangle(p, bTransformed, nDraw);
        };
        switch (Draw.meType)
        {
        case D3DPT_TRIANGLELIST:
            // Writing the test as i + 2 < nCount avoids unsigned underflow for fewer than three
            // vertices. Leftovers are ignored: 7 vertices make two triangles.
            for (DWORD i = 0; i + 2 < nCount; i += 3)
                Triangle(i, i + 1, i + 2);
            break;
        case D3DPT_TRIANGLESTRIP:
            // Odd strip triangles have reversed winding, so their first two vertices are swapped
            // to keep culling consistent: i = 1 gives (2, 1, 3).
            for (DWORD i = 0; i + 2 < nCount; ++i)
                (i & 1) ? Triangle(i + 1, i, i + 2) : Triangle(i, i + 1, i + 2);
            break;
        case D3DPT_TRIANGLEFAN:
            for (DWORD i = 1; i + 1 < nCount; ++i)
                Triangle(0, i, i + 1);
            break;
        default:
            mResult.mTrace += " (points or lines not replayed)";
            break;
        }
    }

    SStandinState mState;
    int mnX, mnY;
    // The running frame and depth buffer contents for this one pixel: black with zero alpha, at
    // the far depth of 1, until a clear or draw changes them.
    SRgba mColor;
    float mfDepth = 1.0f;
    SStandinPixel mResult;
};
}  // namespace

// Takes a snapshot of the log's current states for use as the Start of a later replay. Texture
// pointers are copied without adding a reference, so the snapshot does not keep surfaces alive.
SStandinState fStandinStateNow()
{
    const SStandinLog& Log = fStandinLog();
    SStandinState State;
    std::memset(&State, 0, sizeof(State));
    // Sizes come from the destination arrays, so the log's arrays must be at least as large.
    std::memcpy(State.mnRenderStates, Log.mnRenderStates, sizeof(State.mnRenderStates));
    std::memcpy(State.mnStageStates, Log.mnStageStates, sizeof(State.mnStageStates));
    std::memcpy(State.mTransforms, Log.mTransforms, sizeof(State.mTransforms));
    State.mViewport = Log.mViewport;
    std::memcpy(State.mpTextures, Log.mpTextures, sizeof(State.mpTextures));
    return State;
}

// Replays all events in Log from the first, so Start must be the state in force before that event;
// the log's own current states are not consulted.
SStandinPixel fStandinPixel(const SStandinState& Start, const SStandinLog& Log, int x, int y)
{
    CPixelReplay Replay(Start, x, y);
    for (const SStandinEvent& Event : Log.mEvents)
        Replay.mfEvent(Log, Event);
    return Replay.mfResult();
}
