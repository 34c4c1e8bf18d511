/*
 * Lists the members of a zip archive in a linked list and returns their bytes in new[] buffers.
 * The constructor fills the list from the central directory, or from the local headers when that
 * yields nothing; in overlay mode loose files on disk add or replace entries. All additions go
 * through mfAddEntry, where a later entry replaces an earlier one of the same name. mfReadFile
 * finds an entry and reads it from its loose file or from the archive handle kept open since
 * construction, and tries the archive's folder for unknown names. gDataPack is the one shared
 * archive.
 */
#include "Core/ZipArchive.h"

#include <cstring>
#include <ctime>
#include <zlib.h>

#include "Core/PackFile.h"
#include "platform/crt/Crt.h"

// Null while no pack is open. fOpenPackArchive creates the object and fCloseDataPack deletes it,
// so pointers to its entries do not outlive either call.
CZipArchive* gDataPack = nullptr;

namespace
{
// The signatures are kept as bytes in file order and compared with memcmp, so the host's byte
// order plays no part.
constexpr uint8_t LOCAL_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};
constexpr uint8_t CENTRAL_SIGNATURE[4] = {0x50, 0x4B, 0x01, 0x02};
constexpr uint8_t END_SIGNATURE[4] = {0x50, 0x4B, 0x05, 0x06};
// Size of the fixed fields behind the 4-byte signature, which is read separately. Offsets into
// these fields are therefore 4 less than in the zip format: the name length at 26 of a local
// header is at Fixed + 22.
constexpr int LOCAL_FIXED_SIZE = 26;
constexpr int CENTRAL_FIXED_SIZE = 42;
// Unlike the two sizes above, this one includes the signature.
constexpr int END_RECORD_SIZE = 22;
// The record may be followed by a comment of up to 65535 bytes, so it cannot start further from
// the end than this.
constexpr long END_SEARCH_SIZE = 65535 + END_RECORD_SIZE;
constexpr long END_SEARCH_BLOCK = 1024;
// Neighbouring blocks overlap by one record size, so a record lying across a block border is still
// whole in one of them.
constexpr long END_SEARCH_STEP = END_SEARCH_BLOCK - END_RECORD_SIZE;
constexpr int INFLATE_CHUNK = 1024;
// No deflate stream expands one byte into more than 1032.
constexpr uint64_t MAX_DEFLATE_RATIO = 1032;
// mfReadMember refuses larger sizes before it allocates anything.
constexpr uint32_t MAX_MEMBER_SIZE = 0x7FFFFFFF;
constexpr int DATA_PACK_PATH_SIZE = 128;
// Starts with a slash because it is appended directly to the directory name.
constexpr const char* DATA_PACK_NAME = "/Zelph.zpk";
constexpr const char* OVERLAY_INDEX_SUFFIX = "-dir-.zip";
constexpr uint16_t LOOSE_VERSION_MADE_BY = 0x0616;
constexpr uint16_t LOOSE_VERSION_NEEDED = 20;

// Zip numbers are little-endian: the bytes 0x34 0x12 give 0x1234. Building them from bytes works
// at any alignment.
uint16_t fGet16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t fGet32(const uint8_t* p)
{
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool fIsSeparator(char c) { return c == '/' || c == '\\'; }

// Recognises directory members, whose names end in a separator, as in "maps/". An empty name gives
// false.
bool fEndsInSeparator(const char* szName)
{
    size_t n = std::strlen(szName);
    return n > 0 && fIsSeparator(szName[n - 1]);
}

// Copies exactly nLength characters and adds the NUL itself, so the source needs no terminator
// there. The caller frees the copy with delete[].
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
    // An empty block also gives null, but with bOk true, so callers have to test bOk and not the
    // pointer.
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

// Frees one entry with the strings and blocks it owns. mpNext is not followed: unlinking is up to
// the caller. Null pointers are allowed, so a partly filled entry can be passed.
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
        // Steps back 1002 bytes at a time, the last step landing on nLowest. A file of 3000 bytes
        // is read from 1998, then 996, then 0.
        nPos = nPos - nLowest > END_SEARCH_STEP ? nPos - END_SEARCH_STEP : nLowest;
        // The first block is shorter than the rest, as only 1002 bytes lie between its start and
        // the end of the file.
        long nWant = nFileSize - nPos < END_SEARCH_BLOCK ? nFileSize - nPos : END_SEARCH_BLOCK;
        if (!fSeek(pFile, nPos))
            return -1;
        long nGot = static_cast<long>(std::fread(Block, 1, nWant, pFile));
        // Runs backwards, so the match nearest the end of the file is found first. With fewer than
        // 22 bytes read the loop does not start.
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
        // Only a component that is exactly ".." is refused: "a/../b" fails at its second
        // component, while "a..b" passes.
        if (pEnd - p == 2 && p[0] == '.' && p[1] == '.')
            return false;
        // Steps over the separator, or stays on the NUL so that the outer loop ends.
        p = *pEnd ? pEnd + 1 : pEnd;
    }
    return true;
}

// Appends szTail to szOut (nUsed characters so far); false when the whole
// does not fit in nSize bytes with its NUL.
bool fAppendPath(char* szOut, size_t nSize, const char* szTail)
{
    // The used length is measured from the text itself, so szOut must already hold a terminated
    // string, if only an empty one.
    const size_t nUsed = std::strlen(szOut);
    const size_t nTail = std::strlen(szTail);
    // The comparison with >= keeps one byte for the NUL. On failure szOut is left as it was.
    if (nUsed + nTail >= nSize)
        return false;
    std::memcpy(szOut + nUsed, szTail, nTail + 1);
    return true;
}

void fDosTime(time_t nTime, uint16_t& rnTime, uint16_t& rnDate)
{
    std::tm Local = {};
    // localtime may return null; the zeroed Local is used then.
    if (const std::tm* pLocal = std::localtime(&nTime))
        Local = *pLocal;
    // DOS years count from 1980 in the upper seven bits, so earlier years become 0.
    const int nYear = Local.tm_year + 1900 < 1980 ? 0 : Local.tm_year + 1900 - 1980;
    rnDate = static_cast<uint16_t>((nYear << 9) | ((Local.tm_mon + 1) << 5) | Local.tm_mday);
    // Seconds are halved to fit five bits: 13:45:30 gives (13 << 11) | (45 << 5) | 15 = 0x6DAF.
    rnTime = static_cast<uint16_t>((Local.tm_hour << 11) | (Local.tm_min << 5) | (Local.tm_sec / 2));
}

// Raw-inflates nCompressed bytes at the file position into pOut (nSize bytes).
bool fInflateMember(FILE* pFile, uint32_t nCompressed, uint8_t* pOut, uint32_t nSize)
{
    z_stream Stream;
    // Null allocator pointers make zlib use its own defaults; they must be set before
    // inflateInit2.
    std::memset(&Stream, 0, sizeof(Stream));
    Stream.next_out = pOut;
    Stream.avail_out = nSize;
    // Negative window bits select a raw deflate stream without zlib header or checksum, the form
    // in which zip members are kept.
    if (inflateInit2(&Stream, -MAX_WBITS) != Z_OK)
        return false;
    uint8_t Chunk[INFLATE_CHUNK];
    uint32_t nLeft = nCompressed;
    int nResult = Z_OK;
    bool bRead = true;
    while (nLeft > 0)
    {
        // 2500 compressed bytes are fed as 1024, 1024 and 452.
        uint32_t n = nLeft < INFLATE_CHUNK ? nLeft : INFLATE_CHUNK;
        if (!fReadExact(pFile, Chunk, n))
        {
            bRead = false;
            break;
        }
        nLeft -= n;
        Stream.next_in = Chunk;
        Stream.avail_in = n;
        // Z_FINISH goes with the last chunk, when no more input will follow. Each call overwrites
        // nResult, so the final one decides.
        nResult = inflate(&Stream, nLeft == 0 ? Z_FINISH : Z_PARTIAL_FLUSH);
    }
    // Reached after a short read too, so zlib's state is released on each path past a successful
    // init.
    inflateEnd(&Stream);
    // A stream that ends before the output is full would leave bytes unset.
    const bool bFull = Stream.avail_out == 0;
    // Z_BUF_ERROR is accepted only because bFull is required as well: the output was filled
    // although the end of the stream was not reported.
    return bRead && bFull && (nResult == Z_STREAM_END || nResult == Z_BUF_ERROR);
}
}  // namespace

CZipArchive::CZipArchive(const char* szPath, bool bOverlay, const char* szOverlayBase)
{
    if (!szPath)
        szPath = "";
    mszPath = fCopyText(szPath, std::strlen(szPath));
    // Must follow the copy of the path, as mfBuildOverlayDir reads mszPath. If the directory
    // cannot be built, the archive is opened without an overlay.
    mbOverlay = bOverlay && mfBuildOverlayDir(szOverlayBase ? szOverlayBase : "");
    // A missing archive has no members; nothing is created in its place.
    mpFile = fPackOpen(szPath, "rb");
    if (!mbOverlay)
    {
        if (mpFile)
            mfReadCentralDirectory(mpFile, nullptr);
        return;
    }
    // The overlay directory ends in a separator, so the index lies inside it: "ov\pack\" gives
    // "ov\pack\-dir-.zip".
    char szIndex[PACK_PATH_SIZE] = "";
    if (fAppendPath(szIndex, sizeof(szIndex), mszOverlayDir) &&
        fAppendPath(szIndex, sizeof(szIndex), OVERLAY_INDEX_SUFFIX))
    {
        if (FILE* pIndex = fPackOpen(szIndex, "rb"))
        {
            // The index takes the place of the archive's own directory. mpFile stays open all the
            // same, because index entries without a loose file are read from it.
            mfReadCentralDirectory(pIndex, szIndex);
            std::fclose(pIndex);
            return;
        }
    }
    // The archive is listed before the walk, so that loose files replace members of the same name;
    // the other order would let the archive win.
    if (mpFile)
        mfReadCentralDirectory(mpFile, nullptr);
    mfWalkOverlay(mszOverlayDir);
}

// The base, a backslash, the path without its extension and a backslash.
bool CZipArchive::mfBuildOverlayDir(const char* szBase)
{
    char szDir[MAX_ZIP_OVERLAY_DIR + 1] = "";
    const size_t nBase = std::strlen(szBase);
    if (!fAppendPath(szDir, sizeof(szDir), szBase))
        return false;
    if (nBase > 0 && !fIsSeparator(szBase[nBase - 1]) && !fAppendPath(szDir, sizeof(szDir), "\\"))
        return false;
    const size_t nPathStart = std::strlen(szDir);
    if (!fAppendPath(szDir, sizeof(szDir), mszPath))
        return false;
    // Only a dot behind nPathStart counts as the start of an extension. With base "ov.1" and path
    // "pack" the dot belongs to the base and stays.
    char* pDot = std::strrchr(szDir, '.');
    if (pDot && static_cast<size_t>(pDot - szDir) >= nPathStart)
        *pDot = 0;
    if (!fEndsInSeparator(szDir) && !fAppendPath(szDir, sizeof(szDir), "\\"))
        return false;
    mszOverlayDir = fCopyText(szDir, std::strlen(szDir));
    return mszOverlayDir != nullptr;
}

// The loose file of a member name under the overlay directory; false when
// the name would leave the directory or the path does not fit.
bool CZipArchive::mfOverlayPath(const char* szName, char* szOut) const
{
    szOut[0] = 0;
    // The result starts with mszOverlayDir exactly, which mfAddLooseFile relies on when it takes
    // the member name from the path.
    return fIsContainedName(szName) && fAppendPath(szOut, PACK_PATH_SIZE, mszOverlayDir) &&
           fAppendPath(szOut, PACK_PATH_SIZE, szName);
}

CZipArchive::~CZipArchive()
{
    while (mpFirst)
    {
        // The link is saved first, since freeing the entry destroys it.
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

// szIndexPath: the overlay index file being read, or null for the archive.
void CZipArchive::mfReadCentralDirectory(FILE* pFile, const char* szIndexPath)
{
    const bool bIndexFile = szIndexPath != nullptr;
    const long nFileSize = fPackFileSize(pFile);
    // A file shorter than the record is not searched at all.
    const long nEnd = nFileSize >= END_RECORD_SIZE ? fFindEndRecord(pFile, nFileSize) : -1;
    uint8_t Record[END_RECORD_SIZE];
    bool bListed = false;
    if (nEnd >= 0 && fSeek(pFile, nEnd) && fReadExact(pFile, Record, END_RECORD_SIZE))
    {
        // Record includes the signature, so these offsets are those of the zip format itself.
        const uint32_t nDirectory = fGet32(Record + 16);
        const uint16_t nComment = fGet16(Record + 20);
        bool bCommentRead = true;
        uint8_t* pComment = fReadBlock(pFile, nComment, bCommentRead);
        // Only the archive's own comment is kept. That of an index file is read, to check that it
        // is complete, and then freed.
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
        // The offset is compared as an unsigned number before the cast, so a large value cannot
        // turn into a negative position where long has 32 bits.
        if (bCommentRead && nDirectory <= static_cast<uint32_t>(nFileSize) &&
            fSeek(pFile, static_cast<long>(nDirectory)))
            bListed = mfReadCentralEntries(pFile, bIndexFile);
    }
    // Taken when there is no end record, its comment is cut short, its offset is unusable or the
    // directory gave no entries.
    if (!bListed)
        mfScanLocalHeaders(pFile, szIndexPath);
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
        // Ends the reading for an overlong name, which would not fit in the Name buffer. Entries
        // added before stay in the list.
        if (nNameLength > MAX_ZIP_NAME || !fReadExact(pFile, Name, nNameLength))
            break;
        Name[nNameLength] = 0;
        const uint16_t nMethod = fGet16(Fixed + 6);
        const bool bDirectory = fEndsInSeparator(Name);
        char szLoose[PACK_PATH_SIZE];
        FILE* pLoose = nullptr;
        // Only an index file leads to loose files, and only for names that mfOverlayPath accepts.
        if (bIndexFile && !bDirectory && mfOverlayPath(Name, szLoose))
            pLoose = fPackOpen(szLoose, "rb");
        if (pLoose)
        {
            // The loose file holds the member(s): its local headers, or itself.
            const int nFound = mfScanLocalHeaders(pLoose, szLoose);
            std::fclose(pLoose);
            if (nFound == 0)
                mfAddLooseFile(szLoose);
        }
        // These records get no entry of their own: the loose file has already supplied its
        // members, a directory has no bytes, and an index record marked as a loose file has
        // nothing to read once its file failed to open.
        if (pLoose || bDirectory || (bIndexFile && nMethod == ZIP_METHOD_LOOSE_FILE))
        {
            // The extra field and the comment follow the name; skipping both puts the position on
            // the next signature.
            if (std::fseek(pFile, nExtraLength + nCommentLength, SEEK_CUR) != 0)
                break;
            continue;
        }
        // Entries made here have no loose path, so mfReadMember takes them from the archive at the
        // recorded offset, even when the record came from an index.
        SZipEntry* pEntry = new SZipEntry();
        if (!pEntry)
            break;
        pEntry->mnVersionMadeBy = fGet16(Fixed + 0);
        pEntry->mnVersionNeeded = fGet16(Fixed + 2);
        pEntry->mnFlags = fGet16(Fixed + 4);
        pEntry->mnMethod = nMethod;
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
        // Extra field first, then comment, as they lie in the file. Reading both also moves on to
        // the next header.
        pEntry->mpExtra = fReadBlock(pFile, nExtraLength, bExtraRead);
        if (bExtraRead)
            pEntry->mpComment = fReadBlock(pFile, nCommentLength, bCommentRead);
        // The unfinished entry is freed and reading stops, because the file position can no longer
        // be relied on.
        if (!pEntry->mszName || !bExtraRead || !bCommentRead)
        {
            fFreeEntry(pEntry);
            break;
        }
        mfAddEntry(pEntry);
    }
    // A directory that broke off after some entries still counts as read, so the local headers are
    // not scanned in addition.
    return mpFirst != nullptr;
}

// Adds the members of the local headers from offset 0; returns how many.
int CZipArchive::mfScanLocalHeaders(FILE* pFile, const char* szLoosePath)
{
    int nFound = 0;
    const uint64_t nFileSize = static_cast<uint64_t>(fPackFileSize(pFile));
    uint8_t Signature[4];
    uint8_t Fixed[LOCAL_FIXED_SIZE];
    char Name[MAX_ZIP_NAME + 1];
    // Kept in 64 bits, so adding a 32-bit member size cannot wrap round.
    uint64_t nPos = 0;
    // Ends at the first position without a local signature, which in an ordinary archive is the
    // start of the central directory. A file that does not begin with one gives 0, and callers
    // then treat a loose file as a single member.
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
        // Directory members get no entry, but their length still counts in the step to the next
        // header.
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
            // With a loose path, mfReadMember opens that file and applies the offset there;
            // without one it uses the archive.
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
            ++nFound;
        }
        // A header at 0 with a name of 8 bytes, no extra field and 100 packed bytes puts the next
        // one at 4 + 26 + 8 + 100 = 138.
        nPos += 4 + LOCAL_FIXED_SIZE + nNameLength + nExtraLength + static_cast<uint64_t>(nCompressed);
    }
    return nFound;
}

// A loose file without local headers: one member of its whole bytes, named
// by its path under the overlay directory.
void CZipArchive::mfAddLooseFile(const char* szPath)
{
    FILE* pFile = fPackOpen(szPath, "rb");
    if (!pFile)
        return;
    // Asked for while the file is open; a negative time means there is no status, and then no
    // entry is made.
    const long long nTime = fCrtFileTime(pFile);
    const bool bStatus = nTime >= 0;
    const long nSize = fPackFileSize(pFile);
    std::fclose(pFile);
    const size_t nDir = std::strlen(mszOverlayDir);
    SZipEntry* pEntry = bStatus ? new SZipEntry() : nullptr;
    if (!pEntry)
        return;
    // Drops the overlay directory: "ov\pack\gfx\a.tga" becomes "gfx\a.tga". szPath must therefore
    // begin with mszOverlayDir, as both callers ensure.
    const char* szName = szPath + nDir;
    pEntry->mnVersionMadeBy = LOOSE_VERSION_MADE_BY;
    pEntry->mnVersionNeeded = LOOSE_VERSION_NEEDED;
    // This method tells mfReadMember to read the file from its first byte without looking for a
    // local header. The bytes are not packed, hence the two equal sizes below.
    pEntry->mnMethod = ZIP_METHOD_LOOSE_FILE;
    fDosTime(static_cast<time_t>(nTime), pEntry->mnTime, pEntry->mnDate);
    pEntry->mnCompressedSize = static_cast<uint32_t>(nSize);
    pEntry->mnUncompressedSize = static_cast<uint32_t>(nSize);
    pEntry->mnNameLength = static_cast<uint16_t>(std::strlen(szName));
    pEntry->mszName = fCopyText(szName, std::strlen(szName));
    pEntry->mszLoosePath = fCopyText(szPath, std::strlen(szPath));
    if (!pEntry->mszName || !pEntry->mszLoosePath)
    {
        fFreeEntry(pEntry);
        return;
    }
    mfAddEntry(pEntry);
}

// Every file below szDir (ending in a separator) stands in for members.
void CZipArchive::mfWalkOverlay(const char* szDir)
{
    char szPattern[PACK_PATH_SIZE] = "";
    if (!fAppendPath(szPattern, sizeof(szPattern), szDir) || !fAppendPath(szPattern, sizeof(szPattern), "*"))
        return;
    _finddata_t Found;
    // -1 also covers a folder that does not exist, so an overlay without one adds nothing.
    const intptr_t hFind = _findfirst(szPattern, &Found);
    if (hFind == -1)
        return;
    do
    {
        // Following these two would walk the same folder again or climb out to its parent.
        if (std::strcmp(Found.name, ".") == 0 || std::strcmp(Found.name, "..") == 0)
            continue;
        char szPath[PACK_PATH_SIZE] = "";
        if (!fAppendPath(szPath, sizeof(szPath), szDir) || !fAppendPath(szPath, sizeof(szPath), Found.name))
            continue;
        if (Found.attrib & _A_SUBDIR)
        {
            // Adds the final separator that the recursive call expects. A folder whose path does
            // not fit is passed over.
            if (fAppendPath(szPath, sizeof(szPath), "\\"))
                mfWalkOverlay(szPath);
            continue;
        }
        FILE* pFile = fPackOpen(szPath, "rb");
        if (!pFile)
            continue;
        // A file that starts with local headers contributes the members inside it; any other file
        // becomes a member itself.
        const int nFound = mfScanLocalHeaders(pFile, szPath);
        std::fclose(pFile);
        if (nFound == 0)
            mfAddLooseFile(szPath);
    } while (_findnext(hFind, &Found) == 0);
    // The loop has no return, so the search handle is closed however the walk went.
    _findclose(hFind);
}

// Takes ownership of pEntry. ppLink points to the link that leads to the current entry, so
// replacing the first entry and appending to an empty list need no special case.
void CZipArchive::mfAddEntry(SZipEntry* pEntry)
{
    SZipEntry** ppLink = &mpFirst;
    while (*ppLink)
    {
        SZipEntry* pOld = *ppLink;
        if (std::strcmp(pOld->mszName, pEntry->mszName) == 0)
        {
            // The new entry takes over the old one's place in the list. The old one is freed, so
            // pointers to it become invalid.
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

// Compares names exactly: case counts, and '/' and '\' are different characters. The entry stays
// owned by the archive.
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

// Searches the list only, so a file beside the archive that mfReadFile would return gives 0 here.
// *pnSize is untouched on 0.
int CZipArchive::mfFindFile(const char* szName, uint32_t* pnSize) const
{
    const SZipEntry* pEntry = mfFind(szName);
    if (!pEntry)
        return 0;
    if (pnSize)
        *pnSize = pEntry->mnUncompressedSize;
    return 1;
}

// The caller frees the result with delete[]. For a listed entry *pnSize is set before the bytes
// are read, so success has to be judged by the pointer.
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
    // A loose file is opened for this one read, while archive members share the handle opened by
    // the constructor.
    FILE* pFile = Entry.mszLoosePath ? fPackOpen(Entry.mszLoosePath, "rb") : mpFile;
    if (!pFile)
        return nullptr;
    const uint64_t nFileSize = static_cast<uint64_t>(fPackFileSize(pFile));
    uint8_t* pData = nullptr;
    bool bGood = false;
    if (nMethod == ZIP_METHOD_LOOSE_FILE)
    {
        // Checks the size against the file as it is now, since it may have become shorter after it
        // was listed.
        pData = nSize <= nFileSize ? new uint8_t[nSize] : nullptr;
        bGood = pData && fSeek(pFile, 0) && fReadExact(pFile, pData, nSize);
    }
    else
    {
        // Includes the signature, so the offsets used on Header are those of the zip format.
        uint8_t Header[4 + LOCAL_FIXED_SIZE];
        const uint64_t nHeader = Entry.mnLocalHeaderOffset;
        if (nHeader + sizeof(Header) <= nFileSize && fSeek(pFile, static_cast<long>(nHeader)) &&
            fReadExact(pFile, Header, sizeof(Header)) && std::memcmp(Header, LOCAL_SIGNATURE, 4) == 0)
        {
            // The lengths come from the local header, because its extra field may differ in size
            // from the one in the central directory. The packed size comes from the entry.
            const uint64_t nData = nHeader + sizeof(Header) + fGet16(Header + 26) + fGet16(Header + 28);
            const uint32_t nCompressed = Entry.mnCompressedSize;
            const bool bInside = nData + nCompressed <= nFileSize;
            // A stored member holds exactly its bytes; a deflated one is never
            // empty and cannot expand past the deflate limit.
            const bool bSizesFit = nMethod == ZIP_METHOD_STORED
                                       ? nCompressed == nSize
                                       : nCompressed > 0 && nSize <= nCompressed * MAX_DEFLATE_RATIO;
            // Memory is allocated only once the sizes fit: 10 deflated bytes may claim at most
            // 10320. Otherwise pData stays null and bGood false.
            if (bInside && bSizesFit && fSeek(pFile, static_cast<long>(nData)))
                pData = new uint8_t[nSize];
            if (pData)
                bGood = nMethod == ZIP_METHOD_STORED ? fReadExact(pFile, pData, nSize)
                                                     : fInflateMember(pFile, nCompressed, pData, nSize);
        }
    }
    // Closes only a file opened by this call; mpFile serves later reads until the destructor.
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
    // Cuts back to just behind the last separator or drive colon: "data/pack.zpk" leaves 5
    // characters. A path without either leaves 0, so the name is taken relative to the current
    // directory.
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
    // An empty file is treated like a missing one.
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

// Closes the current pack first, whatever follows, so a failed call leaves no pack open.
int fOpenPackArchive(const char* szPath)
{
    fCloseDataPack();
    if (!szPath)
        return 0;
    FILE* pFile = fPackOpen(szPath, "rb");
    if (!pFile)
        return 0;
    uint8_t Signature[4];
    // The constructor accepts a file of any content, so the test is made here: the file must begin
    // with a local header. An archive without members does not, and gives 0.
    const bool bZip = fReadExact(pFile, Signature, 4) && std::memcmp(Signature, LOCAL_SIGNATURE, 4) == 0;
    std::fclose(pFile);
    if (bZip)
        gDataPack = new CZipArchive(szPath, false, "");
    return gDataPack ? 1 : 0;
}

int fOpenDataPack(const char* szDirectory)
{
    char szPath[DATA_PACK_PATH_SIZE];
    // Passing null closes the current pack and returns 0. The >= leaves room for the NUL, so the
    // copy and the append below fit in szPath.
    if (!szDirectory || std::strlen(szDirectory) + std::strlen(DATA_PACK_NAME) >= sizeof(szPath))
        return fOpenPackArchive(nullptr);
    std::strcpy(szPath, szDirectory);
    std::strcat(szPath, DATA_PACK_NAME);
    return fOpenPackArchive(szPath);
}

// May be called with no pack open, as deleting null does nothing. Clearing the pointer makes a
// second call harmless.
void fCloseDataPack()
{
    delete gDataPack;
    gDataPack = nullptr;
}
