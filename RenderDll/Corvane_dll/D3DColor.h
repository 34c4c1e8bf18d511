// Device colours of the Direct3D driver: alpha, red, green, blue from the
// high byte down.
#pragma once

#include <cstdint>

// A colour channel 0..1 as a byte: x 255, truncated.
inline uint32_t fD3DColorByte(float f) { return static_cast<uint32_t>(static_cast<int>(f * 255.0f)) & 0xFF; }

inline uint32_t fD3DPackColor(float fRed, float fGreen, float fBlue, float fAlpha)
{
    return fD3DColorByte(fAlpha) << 24 | fD3DColorByte(fRed) << 16 | fD3DColorByte(fGreen) << 8 |
           fD3DColorByte(fBlue);
}

// Four floats R, G, B, A.
inline uint32_t fD3DPackColor(const float* pColor)
{
    return fD3DPackColor(pColor[0], pColor[1], pColor[2], pColor[3]);
}

// Four floats as the effector compiler stores them in this driver (red and
// blue exchanged): already in the device's order from the low byte up.
inline uint32_t fD3DPackStoredColor(float f0, float f1, float f2, float fAlpha)
{
    return fD3DPackColor(f2, f1, f0, fAlpha);
}
inline uint32_t fD3DPackStoredColor(const float* pColor)
{
    return fD3DPackStoredColor(pColor[0], pColor[1], pColor[2], pColor[3]);
}

// Four floats R, G, B, A as a client-polygon colour: red in the low byte,
// as the render elements write their colours; rgbGen FromClient exchanges
// red and blue into the device's order.
inline uint32_t fD3DPackClientColor(const float* pColor)
{
    return fD3DPackColor(pColor[2], pColor[1], pColor[0], pColor[3]);
}
