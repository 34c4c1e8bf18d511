// Colour conversions of the world's lighting.
#pragma once

// The colour of a hue (sectors 0 to 5 of hue x 5), saturation and value
// into pOut[3]; a hue outside the sectors writes nothing.
void HsvToRgb(float fHue, float fSaturation, float fValue, float* pOut);
