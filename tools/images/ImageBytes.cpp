/*
 * Appends 16-bit values low byte first, and passes file output on to the pack tools.
 */
#include "tools/images/ImageBytes.h"

#include "tools/packs/PackBytes.h"

void fAppendLE16(TImageBytes& Bytes, uint16_t n)
{
    Bytes.push_back(static_cast<uint8_t>(n));
    Bytes.push_back(static_cast<uint8_t>(n >> 8));
}

bool fSaveImageBytes(const std::string& Path, const TImageBytes& Bytes) { return fWriteFileBytes(Path, Bytes); }
