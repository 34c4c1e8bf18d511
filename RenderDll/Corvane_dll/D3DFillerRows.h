// Rows of 16-bit surface texels: colour rows from RGBA texels, bump rows
// from a height level. Eight or sixteen texels at a time, with the bits the
// one-texel packers of D3DFillers.h give.
#pragma once

#include <cstdint>

// n texels of 4 bytes (blue in bits 0-7 ... alpha in 24-31) packed into n
// surface texels.
void fPackRow1555(const uint8_t* pTexels, uint16_t* pOut, int n);
void fPackRow4444(const uint8_t* pTexels, uint16_t* pOut, int n);
void fPackRow0555(const uint8_t* pTexels, uint16_t* pOut, int n);
void fPackRow0565(const uint8_t* pTexels, uint16_t* pOut, int n);

// The bump texels of one row of w heights (pHere), between the rows pUp and
// pDown, into pOut and pCopy (a second place, or pOut again); the columns
// wrap.
void fBumpRowU8V8(const uint8_t* pHere, const uint8_t* pUp, const uint8_t* pDown, int w, uint16_t* pOut,
                  uint16_t* pCopy);
void fBumpRowU5V5L6(const uint8_t* pHere, const uint8_t* pUp, const uint8_t* pDown, int w, uint16_t* pOut,
                    uint16_t* pCopy);
