// The ZIP data pack: a reader of ZIP archives (stored and deflated members)
// with an optional overlay of loose files, and the one archive the resource
// packs fall back to.
#pragma once

#include <cstdint>
#include <cstdio>

// Method of an entry whose data is a whole loose file.
constexpr uint16_t ZIP_METHOD_LOOSE_FILE = 0xFFFE;
constexpr uint16_t ZIP_METHOD_STORED = 0;
constexpr uint16_t ZIP_METHOD_DEFLATED = 8;
// Longest member name read from an archive.
constexpr int MAX_ZIP_NAME = 1024;
// Longest overlay directory, without its NUL.
constexpr int MAX_ZIP_OVERLAY_DIR = 255;

struct SZipEntry
{
    char* mszName;       // owned
    char* mszLoosePath;  // owned; null when the data is in the archive
    uint16_t mnVersionMadeBy;
    uint16_t mnVersionNeeded;
    uint16_t mnFlags;
    uint16_t mnMethod;
    uint16_t mnTime;
    uint16_t mnDate;
    uint32_t mnCrc32;
    uint32_t mnCompressedSize;
    uint32_t mnUncompressedSize;
    uint16_t mnNameLength;
    uint16_t mnExtraLength;
    uint16_t mnCommentLength;
    uint16_t mnDiskNumber;
    uint16_t mnInternalAttributes;
    uint32_t mnExternalAttributes;
    uint32_t mnLocalHeaderOffset;
    uint8_t* mpExtra;    // owned, mnExtraLength bytes
    uint8_t* mpComment;  // owned, mnCommentLength bytes
    SZipEntry* mpNext;
};

class CZipArchive
{
public:
    // Opens szPath and lists its members. With bOverlay, loose files of the
    // overlay directory (szOverlayBase plus the path without its extension)
    // stand in for members.
    CZipArchive(const char* szPath, bool bOverlay, const char* szOverlayBase);
    ~CZipArchive();
    CZipArchive(const CZipArchive&) = delete;
    CZipArchive& operator=(const CZipArchive&) = delete;

    // 1 when a member has exactly this name; *pnSize gets its uncompressed size.
    int mfFindFile(const char* szName, uint32_t* pnSize) const;
    // The member's bytes in a new[] buffer the caller owns, or null.
    uint8_t* mfReadFile(const char* szName, uint32_t* pnSize);

    const SZipEntry* mfFirstEntry() const { return mpFirst; }
    int mfEntryCount() const;
    int mfCommentLength() const { return mnCommentLength; }
    const uint8_t* mfComment() const { return mpComment; }
    const char* mfOverlayDir() const { return mszOverlayDir; }

private:
    bool mfBuildOverlayDir(const char* szBase);
    bool mfOverlayPath(const char* szName, char* szOut) const;
    void mfReadCentralDirectory(FILE* pFile, const char* szIndexPath);
    bool mfReadCentralEntries(FILE* pFile, bool bIndexFile);
    int mfScanLocalHeaders(FILE* pFile, const char* szLoosePath);
    void mfAddLooseFile(const char* szPath);
    void mfWalkOverlay(const char* szDir);
    void mfAddEntry(SZipEntry* pEntry);
    const SZipEntry* mfFind(const char* szName) const;
    uint8_t* mfReadMember(const SZipEntry& Entry);
    uint8_t* mfReadBesideArchive(const char* szName, uint32_t* pnSize) const;

    SZipEntry* mpFirst = nullptr;
    char* mszPath = nullptr;
    FILE* mpFile = nullptr;
    int mnCommentLength = 0;
    uint8_t* mpComment = nullptr;
    bool mbOverlay = false;
    char* mszOverlayDir = nullptr;
};

extern CZipArchive* gDataPack;

// Opens "<szDirectory>/Zelph.zpk" as the data pack; 1 when it is open.
int fOpenDataPack(const char* szDirectory);
// Replaces the data pack by the ZIP file szPath; 1 when it is open.
int fOpenPackArchive(const char* szPath);
// Destroys the data pack.
void fCloseDataPack();
