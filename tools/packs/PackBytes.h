// Little-endian byte building and file output for the pack writers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using TPackBytes = std::vector<uint8_t>;

void fAppend16(TPackBytes& Bytes, uint16_t n);
void fAppend32(TPackBytes& Bytes, uint32_t n);
void fAppendBytes(TPackBytes& Bytes, const void* p, size_t n);
void fAppendText(TPackBytes& Bytes, const std::string& Text);  // without a NUL
void fPut16(TPackBytes& Bytes, size_t nOffset, uint16_t n);
void fPut32(TPackBytes& Bytes, size_t nOffset, uint32_t n);
uint32_t fGet32(const TPackBytes& Bytes, size_t nOffset);

TPackBytes fBytesOf(const std::string& Text);
// Writes the bytes as the whole file; false when it cannot be written.
bool fWriteFileBytes(const std::string& Path, const TPackBytes& Bytes);
