/*
 * Byte helpers shared by the pack writers: appending grows a vector, putting and getting address
 * bytes already in it, and one function sends the result to disk. Values are split by shifts, low
 * byte first, so the output does not depend on the host's byte order.
 */
#include "tools/packs/PackBytes.h"

#include <cstdio>

void fAppend16(TPackBytes& Bytes, uint16_t n)
{
    Bytes.push_back(static_cast<uint8_t>(n));
    Bytes.push_back(static_cast<uint8_t>(n >> 8));
}

void fAppend32(TPackBytes& Bytes, uint32_t n)
{
    fAppend16(Bytes, static_cast<uint16_t>(n));
    fAppend16(Bytes, static_cast<uint16_t>(n >> 16));
}

void fAppendBytes(TPackBytes& Bytes, const void* p, size_t n)
{
    const uint8_t* pBytes = static_cast<const uint8_t*>(p);
    Bytes.insert(Bytes.end(), pBytes, pBytes + n);
}

void fAppendText(TPackBytes& Bytes, const std::string& Text) { fAppendBytes(Bytes, Text.data(), Text.size()); }

// Overwrites in place and never grows the vector; at() throws past the end, so the bytes must have
// been appended before.
void fPut16(TPackBytes& Bytes, size_t nOffset, uint16_t n)
{
    Bytes.at(nOffset) = static_cast<uint8_t>(n);
    Bytes.at(nOffset + 1) = static_cast<uint8_t>(n >> 8);
}

void fPut32(TPackBytes& Bytes, size_t nOffset, uint32_t n)
{
    fPut16(Bytes, nOffset, static_cast<uint16_t>(n));
    fPut16(Bytes, nOffset + 2, static_cast<uint16_t>(n >> 16));
}

uint32_t fGet32(const TPackBytes& Bytes, size_t nOffset)
{
    return static_cast<uint32_t>(Bytes.at(nOffset)) | (static_cast<uint32_t>(Bytes.at(nOffset + 1)) << 8) |
           (static_cast<uint32_t>(Bytes.at(nOffset + 2)) << 16) |
           (static_cast<uint32_t>(Bytes.at(nOffset + 3)) << 24);
}

TPackBytes fBytesOf(const std::string& Text) { return TPackBytes(Text.begin(), Text.end()); }

bool fWriteFileBytes(const std::string& Path, const TPackBytes& Bytes)
{
    FILE* pFile = std::fopen(Path.c_str(), "wb");
    if (!pFile)
        return false;
    const bool bGood = Bytes.empty() || std::fwrite(Bytes.data(), 1, Bytes.size(), pFile) == Bytes.size();
    // Closing comes first so that the handle is released even after a short write, and a failed
    // flush also gives false.
    return std::fclose(pFile) == 0 && bGood;
}
