// LZSS encoder for packed resource-pack entries: greedy longest matches over
// the same 4096-byte ring the decoder keeps (spaces below the start
// position, nothing assumed about the bytes after it until written).
#pragma once

#include "tools/packs/PackBytes.h"

TPackBytes fLzssEncode(const uint8_t* pData, size_t nSize);
inline TPackBytes fLzssEncode(const TPackBytes& Data) { return fLzssEncode(Data.data(), Data.size()); }
