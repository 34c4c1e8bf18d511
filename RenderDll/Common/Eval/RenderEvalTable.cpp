// gRBFuncTable: the per-vertex functions by slot.
#include "RenderDll/Common/Render/RenderBuffer.h"

namespace
{
// Gathers per-vertex functions of differing signatures into one constant array, so that a function
// can be picked by slot number. Each entry passes through a cast to the common pointer type, which
// drops its parameter list; a caller has to know from the slot which arguments the function takes.
template <class TFunc>
constexpr TfRBFunc fEntry(TFunc pFunc)
{
    // The cast accepts any function pointer, so the compiler won't report an entry whose signature
    // doesn't suit its slot.
    return reinterpret_cast<TfRBFunc>(pFunc);
}
}  // namespace

// Position alone sets the slot: removing an entry above fCalcFog_C would put
// fRGBGenLightingDiffuse_C in slot 17. EmptyFunc keeps slots 16 and 27 filled, and a list shorter
// than NUM_RB_FUNCS would still compile, with null pointers at its end.
const TfRBFunc gRBFuncTable[NUM_RB_FUNCS] = {
    fEntry(fTCGenEnvironment_C),            // 0
    fEntry(fTCGenSphereMap_C),              // 1
    fEntry(fTCGenSphereMapEnvironment_C),   // 2
    fEntry(fTCModTurbulence_C),             // 3
    fEntry(fTCModRotate_C),                 // 4
    fEntry(fTCModScale_C),                  // 5
    fEntry(fTCModScroll_C),                 // 6
    fEntry(fTCModConstScroll_C),            // 7
    fEntry(fTCModStretch_C),                // 8
    fEntry(fTCModTransform_C),              // 9
    fEntry(fAlphaGenSpecular_C),            // 10
    fEntry(fAlphaGenDynSpecular_C),         // 11
    fEntry(fAlphaGenObject_C),              // 12
    fEntry(fAlphaGenOneMinusObject_C),      // 13
    fEntry(fAlphaGenWave_C),                // 14
    fEntry(fAlphaGenVertDecay_C),           // 15
    fEntry(EmptyFunc),                      // 16 alphaGen TimeDecay
    fEntry(fCalcFog_C),                     // 17
    fEntry(fRGBGenLightingDiffuse_C),       // 18
    fEntry(fRGBGenLightingDiffuse_C),       // 19 DynLightingDiffuse
    fEntry(fEvalLightingDiffuseSpecular_C), // 20
    fEntry(fEvalFogColorAlpha_C),           // 21
    fEntry(fEvalColorFromFog_C),            // 22
    fEntry(fEvalGreyOneMinusFog_C),         // 23
    fEntry(fRGBGenObject_C),                // 24
    fEntry(fRGBGenOneMinusObject_C),        // 25
    fEntry(fRGBGenWave_C),                  // 26
    fEntry(EmptyFunc),                      // 27
    fEntry(fWaveDeform_C),                  // 28
    fEntry(fBulgeDeform_C),                 // 29
    fEntry(fSqueezeDeform_C),               // 30
    fEntry(fFromCenterDeform_C),            // 31
    fEntry(fModulateColorsByFog_C),         // 32
    fEntry(fModulateAlphasByFog_C),         // 33
    fEntry(fModulateRGBAsByFog_C),          // 34
};
