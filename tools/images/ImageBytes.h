// Byte buffers of the image writers and their output to files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using TImageBytes = std::vector<uint8_t>;

void fAppendLE16(TImageBytes& Bytes, uint16_t n);
// Writes the bytes as the whole file; false when it cannot be written.
bool fSaveImageBytes(const std::string& Path, const TImageBytes& Bytes);
