#include "Core/ZipArchive.h"

#include <cstring>
#include <zlib.h>

#include "Core/PackFile.h"

CZipArchive* gDataPack = nullptr;

namespace
{
constexpr uint8_t LOCAL_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr uint8_t CENTRAL_SIGNATURE[4] = {0x50, 0x4B, 0x01, 0x02};
constexpr uint8_t END_SIGNATURE[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr int LOCAL_FIXED_SIZE = 26;
constexpr int CENTRAL_FIXED_SIZE = 42;
constexpr int END_RECORD_SIZE = 22;
constexpr long END_SEARCH_SIZE = 65535 + END_RECORD_SIZE;
constexpr long END_SEARCH_BLOCK = 1024;
constexpr long END_SEARCH_STEP = END_SEARCH_BLOCK - END_RECORD_SIZE;
constexpr int INFLATE_CHUNK = 1024;
// No deflate stream expands one byte into more than 1032.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
constexpr uint32_t MAX_MEMBER_SIZE = 0x7FFFFFFF;
constexpr int DATA_PACK_PATH_SIZE = 128;
constexpr const char* DATA_PACK_NAME = "/Zelph.zpk";

uint16_t fGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t fGet32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool fIsSeparator(char c) { return c == '/' || c == '\\'; }

bool fEndsInSeparator(const char* szName)
{
    size_t n = std::strlen(szName);
    return n > 0 && fIsSeparator(szName[n - 1]);
}

char* fCopyText(const char* szText, size_t nLength)
{
    char* szCopy = new char[nLength + 1];
    if (szCopy)
    {
        std::memcpy(szCopy, szText, nLength);
        szCopy[nLength] = 0;
    }
    return szCopy;
}

// nSize bytes read into a new buffer; null with bOk false on a short read.
uint8_t* fReadBlock(FILE* pFile, size_t nSize, bool& bOk)
{
    bOk = true;
    if (nSize == 0)
        return nullptr;
    uint8_t* pData = new uint8_t[nSize];
    if (!pData || std::fread(pData, 1, nSize, pFile) != nSize)
    {
        delete[] pData;
        bOk = false;
        return nullptr;
    }
    return pData;
}

bool fSeek(FILE* pFile, long nOffset) { return std::fseek(pFile, nOffset, SEEK_SET) == 0; }

bool fReadExact(FILE* pFile, void* pOut, size_t nSize)
{
    return std::fread(pOut, 1, nSize, pFile) == nSize;
}

void fFreeEntry(SZipEntry* pEntry)
{
    delete[] pEntry->mszName;
    delete[] pEntry->mszLoosePath;
    delete[] pEntry->mpExtra;
    delete[] pEntry->mpComment;
    delete pEntry;
}

// Offset of the last end record within the last 65557 bytes, or -1.
long fFindEndRecord(FILE* pFile, long nFileSize)
{
    const long nLowest = nFileSize > END_SEARCH_SIZE ? nFileSize - END_SEARCH_SIZE : 0;
    uint8_t Block[END_SEARCH_BLOCK];
    long nPos = nFileSize;
    while (nPos > nLowest)
    {
        nPos = nPos - nLowest > END_SEARCH_STEP ? nPos - END_SEARCH_STEP : nLowest;
        long nWant = nFileSize - nPos < END_SEARCH_BLOCK ? nFileSize - nPos : END_SEARCH_BLOCK;
        if (!fSeek(pFile, nPos))
            return -1;
        long nGot = static_cast<long>(std::fread(Block, 1, nWant, pFile));
        for (long i = nGot - END_RECORD_SIZE; i >= 0; --i)
        {
            if (std::memcmp(Block + i, END_SIGNATURE, 4) == 0)
                return nPos + i;
        }
    }
    return -1;
}

// A member name that stays inside the folder it is joined to: relative,
// without a drive and without ".." components.
bool fIsContainedName(const char* szName)
{
    if (!szName[0] || fIsSeparator(szName[0]) || std::strchr(szName, ':'))
        return false;
    const char* p = szName;
    while (*p)
    {
        const char* pEnd = p;
        while (*pEnd && !fIsSeparator(*pEnd))
            ++pEnd;
        if (pEnd - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        p = *pEnd ? pEnd + 1 : pEnd;
    }
    return true;
}

// Raw-inflates nCompressed bytes at the file position into pOut (nSize bytes).
bool fInflateMember(FILE* pFile, uint32_t nCompressed, uint8_t* pOut, uint32_t nSize)
{
    z_stream Stream;
    std::memset(&Stream, 0, sizeof(Stream));
    Stream.next_out = pOut;
    Stream.avail_out = nSize;
    if (inflateInit2(&Stream, -MAX_WBITS) != Z_OK)
        return false;
    uint8_t Chunk[INFLATE_CHUNK];
    uint32_t nLeft = nCompressed;
    int nResult = Z_OK;
    bool bRead = true;
    while (nLeft > 0)
    {
        uint32_t n = nLeft < INFLATE_CHUNK ? nLeft : INFLATE_CHUNK;
        if (!fReadExact(pFile, Chunk, n))
        {
            bRead = false;
            break;
        }
        nLeft -= n;
        Stream.next_in = Chunk;
        Stream.avail_in = n;
        nResult = inflate(&Stream, nLeft == 0 ? Z_FINISH : Z_PARTIAL_FLUSH);
    }
    inflateEnd(&Stream);
    // A stream that ends before the output is full would leave bytes unset.
    const bool bFull = Stream.avail_out == 0;
    return bRead && bFull && (nResult == Z_STREAM_END || nResult == Z_BUF_ERROR);
}
}  // namespace

CZipArchive::CZipArchive(const char* szPath, bool bOverlay, const char* szOverlayBase)
{
    if (!szPath)
        szPath = "";
    mszPath = fCopyText(szPath, std::strlen(szPath));
    mbOverlay = bOverlay;
    // A missing archive has no members; nothing is created in its place.
    mpFile = fPackOpen(szPath, "rb");
    if (mpFile)
        mfReadCentralDirectory(mpFile, false);
}

CZipArchive::~CZipArchive()
{
    while (mpFirst)
    {
        SZipEntry* pNext = mpFirst->mpNext;
        fFreeEntry(mpFirst);
        mpFirst = pNext;
    }
    delete[] mszPath;
    delete[] mszOverlayDir;
    delete[] mpComment;
    if (mpFile)
        std::fclose(mpFile);
}

int CZipArchive::mfEntryCount() const
{
    int n = 0;
    for (const SZipEntry* p = mpFirst; p; p = p->mpNext)
        ++n;
    return n;
}

void CZipArchive::mfReadCentralDirectory(FILE* pFile, bool bIndexFile)
{
    const long nFileSize = fPackFileSize(pFile);
    const long nEnd = nFileSize >= END_RECORD_SIZE ? fFindEndRecord(pFile, nFileSize) : -1;
    uint8_t Record[END_RECORD_SIZE];
    bool bListed = false;
    if (nEnd >= 0 && fSeek(pFile, nEnd) && fReadExact(pFile, Record, END_RECORD_SIZE))
    {
        const uint32_t nDirectory = fGet32(Record + 16);
        const uint16_t nComment = fGet16(Record + 20);
        bool bCommentRead = true;
        uint8_t* pComment = fReadBlock(pFile, nComment, bCommentRead);
        if (bCommentRead && !bIndexFile)
        {
            delete[] mpComment;
            mpComment = pComment;
            mnCommentLength = nComment;
        }
        else
        {
            delete[] pComment;
        }
        if (bCommentRead && nDirectory <= static_cast<uint32_t>(nFileSize) &&
            fSeek(pFile, static_cast<long>(nDirectory)))
            bListed = mfReadCentralEntries(pFile, bIndexFile);
    }
    if (!bListed)
        mfScanLocalHeaders(pFile, nullptr);
}

// Reads central headers at the file position; false when the directory
// ended before the archive had any entry.
bool CZipArchive::mfReadCentralEntries(FILE* pFile, bool bIndexFile)
{
    uint8_t Signature[4];
    uint8_t Fixed[CENTRAL_FIXED_SIZE];
    char Name[MAX_ZIP_NAME + 1];
    while (fReadExact(pFile, Signature, 4) && std::memcmp(Signature, CENTRAL_SIGNATURE, 4) == 0)
    {
        if (!fReadExact(pFile, Fixed, CENTRAL_FIXED_SIZE))
            break;
        const uint16_t nNameLength = fGet16(Fixed + 24);
        const uint16_t nExtraLength = fGet16(Fixed + 26);
        const uint16_t nCommentLength = fGet16(Fixed + 28);
        if (nNameLength > MAX_ZIP_NAME || !fReadExact(pFile, Name, nNameLength))
            break;
        Name[nNameLength] = 0;
        if (fEndsInSeparator(Name))
        {
            if (std::fseek(pFile, nExtraLength + nCommentLength, SEEK_CUR) != 0)
                break;
            continue;
        }
        SZipEntry* pEntry = new SZipEntry();
        if (!pEntry)
            break;
        pEntry->mnVersionMadeBy = fGet16(Fixed + 0);
        pEntry->mnVersionNeeded = fGet16(Fixed + 2);
        pEntry->mnFlags = fGet16(Fixed + 4);
        pEntry->mnMethod = fGet16(Fixed + 6);
        pEntry->mnTime = fGet16(Fixed + 8);
        pEntry->mnDate = fGet16(Fixed + 10);
        pEntry->mnCrc32 = fGet32(Fixed + 12);
        pEntry->mnCompressedSize = fGet32(Fixed + 16);
        pEntry->mnUncompressedSize = fGet32(Fixed + 20);
        pEntry->mnNameLength = nNameLength;
        pEntry->mnExtraLength = nExtraLength;
        pEntry->mnCommentLength = nCommentLength;
        pEntry->mnDiskNumber = fGet16(Fixed + 30);
        pEntry->mnInternalAttributes = fGet16(Fixed + 32);
        pEntry->mnExternalAttributes = fGet32(Fixed + 34);
        pEntry->mnLocalHeaderOffset = fGet32(Fixed + 38);
        pEntry->mszName = fCopyText(Name, nNameLength);
        bool bExtraRead = true;
        bool bCommentRead = true;
        pEntry->mpExtra = fReadBlock(pFile, nExtraLength, bExtraRead);
        if (bExtraRead)
            pEntry->mpComment = fReadBlock(pFile, nCommentLength, bCommentRead);
        if (!pEntry->mszName || !bExtraRead || !bCommentRead)
        {
            fFreeEntry(pEntry);
            break;
        }
        mfAddEntry(pEntry);
    }
    return mpFirst != nullptr;
}

void CZipArchive::mfScanLocalHeaders(FILE* pFile, const char* szLoosePath)
{
    const uint64_t nFileSize = static_cast<uint64_t>(fPackFileSize(pFile));
    uint8_t Signature[4];
    uint8_t Fixed[LOCAL_FIXED_SIZE];
    char Name[MAX_ZIP_NAME + 1];
    uint64_t nPos = 0;
    while (nPos + 4 + LOCAL_FIXED_SIZE <= nFileSize && fSeek(pFile, static_cast<long>(nPos)) &&
           fReadExact(pFile, Signature, 4) && std::memcmp(Signature, LOCAL_SIGNATURE, 4) == 0)
    {
        if (!fReadExact(pFile, Fixed, LOCAL_FIXED_SIZE))
            break;
        const uint32_t nCompressed = fGet32(Fixed + 14);
        const uint16_t nNameLength = fGet16(Fixed + 22);
        const uint16_t nExtraLength = fGet16(Fixed + 24);
        if (nNameLength > MAX_ZIP_NAME || !fReadExact(pFile, Name, nNameLength))
            break;
        Name[nNameLength] = 0;
        if (!fEndsInSeparator(Name))
        {
            SZipEntry* pEntry = new SZipEntry();
            if (!pEntry)
                break;
            pEntry->mnVersionNeeded = fGet16(Fixed + 0);
            pEntry->mnFlags = fGet16(Fixed + 2);
            pEntry->mnMethod = fGet16(Fixed + 4);
            pEntry->mnTime = fGet16(Fixed + 6);
            pEntry->mnDate = fGet16(Fixed + 8);
            pEntry->mnCrc32 = fGet32(Fixed + 10);
            pEntry->mnCompressedSize = nCompressed;
            pEntry->mnUncompressedSize = fGet32(Fixed + 18);
            pEntry->mnNameLength = nNameLength;
            pEntry->mnExtraLength = nExtraLength;
            pEntry->mnLocalHeaderOffset = static_cast<uint32_t>(nPos);
            pEntry->mszName = fCopyText(Name, nNameLength);
            if (szLoosePath)
                pEntry->mszLoosePath = fCopyText(szLoosePath, std::strlen(szLoosePath));
            bool bExtraRead = true;
            pEntry->mpExtra = fReadBlock(pFile, nExtraLength, bExtraRead);
            if (!pEntry->mszName || (szLoosePath && !pEntry->mszLoosePath) || !bExtraRead)
            {
                fFreeEntry(pEntry);
                break;
            }
            mfAddEntry(pEntry);
        }
        nPos += 4 + LOCAL_FIXED_SIZE + nNameLength + nExtraLength + static_cast<uint64_t>(nCompressed);
    }
}

void CZipArchive::mfAddEntry(SZipEntry* pEntry)
{
    SZipEntry** ppLink = &mpFirst;
    while (*ppLink)
    {
        SZipEntry* pOld = *ppLink;
        if (std::strcmp(pOld->mszName, pEntry->mszName) == 0)
        {
            pEntry->mpNext = pOld->mpNext;
            *ppLink = pEntry;
            fFreeEntry(pOld);
            return;
        }
        ppLink = &pOld->mpNext;
    }
    pEntry->mpNext = nullptr;
    *ppLink = pEntry;
}

const SZipEntry* CZipArchive::mfFind(const char* szName) const
{
    if (!szName)
        return nullptr;
    for (const SZipEntry* p = mpFirst; p; p = p->mpNext)
    {
        if (std::strcmp(p->mszName, szName) == 0)
            return p;
    }
    return nullptr;
}

int CZipArchive::mfFindFile(const char* szName, uint32_t* pnSize) const
{
    const SZipEntry* pEntry = mfFind(szName);
    if (!pEntry)
        return 0;
    if (pnSize)
        *pnSize = pEntry->mnUncompressedSize;
    return 1;
}

uint8_t* CZipArchive::mfReadFile(const char* szName, uint32_t* pnSize)
{
    const SZipEntry* pEntry = mfFind(szName);
    if (!pEntry)
        return szName ? mfReadBesideArchive(szName, pnSize) : nullptr;
    if (pnSize)
        *pnSize = pEntry->mnUncompressedSize;
    return mfReadMember(*pEntry);
}

uint8_t* CZipArchive::mfReadMember(const SZipEntry& Entry)
{
    const uint32_t nSize = Entry.mnUncompressedSize;
    const uint16_t nMethod = Entry.mnMethod;
    // Only a loose file is read whole: in an archive that would be its head.
    const bool bKnownMethod = nMethod == ZIP_METHOD_STORED || nMethod == ZIP_METHOD_DEFLATED ||
                              (nMethod == ZIP_METHOD_LOOSE_FILE && Entry.mszLoosePath);
    if (nSize > MAX_MEMBER_SIZE || !bKnownMethod)
        return nullptr;
    FILE* pFile = Entry.mszLoosePath ? fPackOpen(Entry.mszLoosePath, "rb") : mpFile;
    if (!pFile)
        return nullptr;
    const uint64_t nFileSize = static_cast<uint64_t>(fPackFileSize(pFile));
    uint8_t* pData = nullptr;
    bool bGood = false;
    if (nMethod == ZIP_METHOD_LOOSE_FILE)
    {
        pData = nSize <= nFileSize ? new uint8_t[nSize] : nullptr;
        bGood = pData && fSeek(pFile, 0) && fReadExact(pFile, pData, nSize);
    }
    else
    {
        uint8_t Header[4 + LOCAL_FIXED_SIZE];
        const uint64_t nHeader = Entry.mnLocalHeaderOffset;
        if (nHeader + sizeof(Header) <= nFileSize && fSeek(pFile, static_cast<long>(nHeader)) &&
            fReadExact(pFile, Header, sizeof(Header)) && std::memcmp(Header, LOCAL_SIGNATURE, 4) == 0)
        {
            const uint64_t nData = nHeader + sizeof(Header) + fGet16(Header + 26) + fGet16(Header + 28);
            const uint32_t nCompressed = Entry.mnCompressedSize;
            const bool bInside = nData + nCompressed <= nFileSize;
            // A stored member holds exactly its bytes; a deflated one is never
            // empty and cannot expand past the deflate limit.
            const bool bSizesFit = nMethod == ZIP_METHOD_STORED
                                       ? nCompressed == nSize
                                       : nCompressed > 0 && nSize <= nCompressed * MAX_DEFLATE_RATIO;
            if (bInside && bSizesFit && fSeek(pFile, static_cast<long>(nData)))
                pData = new uint8_t[nSize];
            if (pData)
                bGood = nMethod == ZIP_METHOD_STORED ? fReadExact(pFile, pData, nSize)
                                                     : fInflateMember(pFile, nCompressed, pData, nSize);
        }
    }
    if (pFile != mpFile)
        std::fclose(pFile);
    if (!bGood)
    {
        delete[] pData;
        return nullptr;
    }
    return pData;
}

// A loose file in the archive's own folder stands in for a missing member,
// as long as its name stays inside that folder.
uint8_t* CZipArchive::mfReadBesideArchive(const char* szName, uint32_t* pnSize) const
{
    if (!fIsContainedName(szName))
        return nullptr;
    size_t nFolder = std::strlen(mszPath);
    while (nFolder > 0 && !fIsSeparator(mszPath[nFolder - 1]) && mszPath[nFolder - 1] != ':')
        --nFolder;
    char szPath[PACK_PATH_SIZE];
    const size_t nName = std::strlen(szName);
    if (nFolder + nName >= sizeof(szPath))
        return nullptr;
    std::memcpy(szPath, mszPath, nFolder);
    std::memcpy(szPath + nFolder, szName, nName + 1);
    FILE* pFile = fPackOpen(szPath, "rb");
    if (!pFile)
        return nullptr;
    const long nLength = fPackFileSize(pFile);
    uint8_t* pData = nLength > 0 ? new uint8_t[nLength] : nullptr;
    const bool bGood = pData && fSeek(pFile, 0) && fReadExact(pFile, pData, nLength);
    std::fclose(pFile);
    if (!bGood)
    {
        delete[] pData;
        return nullptr;
    }
    if (pnSize)
        *pnSize = static_cast<uint32_t>(nLength);
    return pData;
}

int fOpenPackArchive(const char* szPath)
{
    fCloseDataPack();
    if (!szPath)
        return 0;
    FILE* pFile = fPackOpen(szPath, "rb");
    if (!pFile)
        return 0;
    uint8_t Signature[4];
    const bool bZip = fReadExact(pFile, Signature, 4) && std::memcmp(Signature, LOCAL_SIGNATURE, 4) == 0;
    std::fclose(pFile);
    if (bZip)
        gDataPack = new CZipArchive(szPath, false, "");
    return gDataPack ? 1 : 0;
}

int fOpenDataPack(const char* szDirectory)
{
    char szPath[DATA_PACK_PATH_SIZE];
    if (!szDirectory || std::strlen(szDirectory) + std::strlen(DATA_PACK_NAME) >= sizeof(szPath))
        return fOpenPackArchive(nullptr);
    std::strcpy(szPath, szDirectory);
    std::strcat(szPath, DATA_PACK_NAME);
    return fOpenPackArchive(szPath);
}

void fCloseDataPack()
{
    delete gDataPack;
    gDataPack = nullptr;
}
