// The render-state word of the Direct3D driver: bits of a word and the
// fixed words the driver's own code applies through CRender3DD3D::mfState.
#pragma once

constexpr unsigned int STATE_SRC_BLEND = 0x0F;        // source factor, 1 to 9
constexpr unsigned int STATE_DST_BLEND = 0xF0;        // destination factor, 0x10 to 0x80
constexpr unsigned int STATE_BLEND = 0xFF;            // 0: no blending
constexpr unsigned int STATE_BLEND_KEEP = 0xFF;       // keep the blending applied last
constexpr unsigned int STATE_DEPTH_WRITE = 0x100;
constexpr unsigned int STATE_WIREFRAME = 0x1000;
constexpr unsigned int STATE_CLAMP = 0x2000;          // clamped texture coordinates
constexpr unsigned int STATE_NO_DEPTH_TEST = 0x10000;
constexpr unsigned int STATE_DEPTH_EQUAL = 0x100000;
constexpr unsigned int STATE_ALPHA_TEST = 0x70000000;
constexpr unsigned int STATE_ALPHA_GREATER_0 = 0x10000000;
constexpr unsigned int STATE_ALPHA_LESS_HALF = 0x20000000;
constexpr unsigned int STATE_ALPHA_GEQUAL_HALF = 0x40000000;

constexpr unsigned int STATE_WORD_3D = 0x100;          // depth test and writes, no blending
constexpr unsigned int STATE_WORD_2D_OPAQUE = 0x10000; // no depth test, no blending
constexpr unsigned int STATE_WORD_2D = 0x10065;        // no depth test, alpha over inverse alpha
constexpr unsigned int STATE_WORD_GLOW = 0x22;         // one plus one, depth test, no writes
constexpr unsigned int STATE_WORD_DEFAULTS = 0x10100;  // the device defaults of the set-up
