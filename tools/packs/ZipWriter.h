// Writer of ZIP archives: local headers with their data, the central
// directory and the end record with an optional comment. Members are stored
// or raw-deflated through zlib.
#pragma once

#include <string>
#include <vector>

#include "tools/packs/PackBytes.h"

constexpr uint16_t ZIPW_METHOD_STORED = 0;
constexpr uint16_t ZIPW_METHOD_DEFLATED = 8;
constexpr size_t ZIPW_LOCAL_HEADER_SIZE = 30;
constexpr size_t ZIPW_CENTRAL_HEADER_SIZE = 46;
constexpr size_t ZIPW_END_RECORD_SIZE = 22;
// Field offsets, for tests that damage an archive.
constexpr size_t ZIPW_CENTRAL_METHOD = 10;
constexpr size_t ZIPW_CENTRAL_COMPRESSED = 20;
constexpr size_t ZIPW_CENTRAL_UNCOMPRESSED = 24;
constexpr size_t ZIPW_CENTRAL_NAME_LENGTH = 28;
constexpr size_t ZIPW_CENTRAL_LOCAL_OFFSET = 42;
constexpr size_t ZIPW_END_DIRECTORY_OFFSET = 16;

// Raw deflate (no zlib header); without bFinish the stream is flushed but
// has no final block.
TPackBytes fDeflateRaw(const TPackBytes& Data, bool bFinish = true);

class CZipWriter
{
public:
    void mfAddStored(const std::string& Name, const TPackBytes& Data);
    void mfAddDeflated(const std::string& Name, const TPackBytes& Data);
    void mfAddDirectory(const std::string& Name);
    // A member whose data, method and sizes are given as they are.
    void mfAddRaw(const std::string& Name, uint16_t nMethod, const TPackBytes& Compressed,
                  uint32_t nUncompressedSize, uint32_t nCrc);
    void mfSetComment(const TPackBytes& Comment) { mComment = Comment; }

    TPackBytes mfBuild();
    bool mfWrite(const std::string& Path);

    // Offsets in the last built archive.
    size_t mfLocalOffset(int nMember) const { return mMembers.at(nMember).mnLocalOffset; }
    size_t mfCentralOffset(int nMember) const { return mMembers.at(nMember).mnCentralOffset; }
    size_t mfDirectoryOffset() const { return mnDirectoryOffset; }
    size_t mfEndOffset() const { return mnEndOffset; }

private:
    struct SMember
    {
        std::string mName;
        uint16_t mnMethod;
        TPackBytes mCompressed;
        uint32_t mnUncompressedSize;
        uint32_t mnCrc;
        size_t mnLocalOffset = 0;
        size_t mnCentralOffset = 0;
    };
    std::vector<SMember> mMembers;
    TPackBytes mComment;
    size_t mnDirectoryOffset = 0;
    size_t mnEndOffset = 0;
};
