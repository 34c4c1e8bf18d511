/*
 * Collects members in memory and serialises them into a ZIP archive on request. Building takes two
 * passes over the members: the first writes local headers with data and notes where each one
 * starts, the second writes the central directory from those offsets. The end record then points
 * back at the directory. The noted offsets stay available until the next build.
 */
#include "tools/packs/ZipWriter.h"

#include <cstring>
#include <zlib.h>

namespace
{
constexpr uint16_t VERSION_NEEDED = 20;
// Hours start at bit 11 and minutes at bit 5, so this is 12:30:00.
constexpr uint16_t DOS_TIME = (12 << 11) | (30 << 5);
// Years since 1980 start at bit 9 and the month at bit 5: 15 June 2001. Fixed stamps make equal
// input give equal archives.
constexpr uint16_t DOS_DATE = ((2001 - 1980) << 9) | (6 << 5) | 15;

uint32_t fCrcOf(const TPackBytes& Data)
{
    return static_cast<uint32_t>(crc32(0L, Data.data(), static_cast<uInt>(Data.size())));
}
}  // namespace

TPackBytes fDeflateRaw(const TPackBytes& Data, bool bFinish)
{
    z_stream Stream;
    std::memset(&Stream, 0, sizeof(Stream));
    TPackBytes Out;
    // Negative window bits leave out the zlib header and trailer, since ZIP stores the bare
    // deflate stream.
    if (deflateInit2(&Stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return Out;
    // deflateBound covers a finishing call; the extra bytes leave room for the marker that a sync
    // flush adds. The single deflate call below relies on this buffer being large enough.
    Out.resize(deflateBound(&Stream, static_cast<uLong>(Data.size())) + 64);
    Stream.next_in = const_cast<Bytef*>(Data.data());
    Stream.avail_in = static_cast<uInt>(Data.size());
    Stream.next_out = Out.data();
    Stream.avail_out = static_cast<uInt>(Out.size());
    deflate(&Stream, bFinish ? Z_FINISH : Z_SYNC_FLUSH);
    Out.resize(Stream.total_out);
    deflateEnd(&Stream);
    return Out;
}

void CZipWriter::mfAddStored(const std::string& Name, const TPackBytes& Data)
{
    mfAddRaw(Name, ZIPW_METHOD_STORED, Data, static_cast<uint32_t>(Data.size()), fCrcOf(Data));
}

// Size and CRC describe the data before compression, as a reader checks them after inflating.
void CZipWriter::mfAddDeflated(const std::string& Name, const TPackBytes& Data)
{
    mfAddRaw(Name, ZIPW_METHOD_DEFLATED, fDeflateRaw(Data), static_cast<uint32_t>(Data.size()), fCrcOf(Data));
}

// The name goes in unchanged, so the caller supplies the trailing slash that marks a directory in
// ZIP.
void CZipWriter::mfAddDirectory(const std::string& Name) { mfAddRaw(Name, ZIPW_METHOD_STORED, {}, 0, 0); }

void CZipWriter::mfAddRaw(const std::string& Name, uint16_t nMethod, const TPackBytes& Compressed,
                          uint32_t nUncompressedSize, uint32_t nCrc)
{
    SMember Member;
    Member.mName = Name;
    Member.mnMethod = nMethod;
    Member.mCompressed = Compressed;
    Member.mnUncompressedSize = nUncompressedSize;
    Member.mnCrc = nCrc;
    mMembers.push_back(Member);
}

TPackBytes CZipWriter::mfBuild()
{
    TPackBytes Zip;
    for (SMember& Member : mMembers)
    {
        // Taken before the signature is appended, so it points at the header's first byte.
        Member.mnLocalOffset = Zip.size();
        fAppend32(Zip, 0x04034B50u);
        fAppend16(Zip, VERSION_NEEDED);
        fAppend16(Zip, 0);
        fAppend16(Zip, Member.mnMethod);
        fAppend16(Zip, DOS_TIME);
        fAppend16(Zip, DOS_DATE);
        fAppend32(Zip, Member.mnCrc);
        fAppend32(Zip, static_cast<uint32_t>(Member.mCompressed.size()));
        fAppend32(Zip, Member.mnUncompressedSize);
        fAppend16(Zip, static_cast<uint16_t>(Member.mName.size()));
        fAppend16(Zip, 0);
        fAppendText(Zip, Member.mName);
        Zip.insert(Zip.end(), Member.mCompressed.begin(), Member.mCompressed.end());
    }
    mnDirectoryOffset = Zip.size();
    for (SMember& Member : mMembers)
    {
        Member.mnCentralOffset = Zip.size();
        fAppend32(Zip, 0x02014B50u);
        fAppend16(Zip, VERSION_NEEDED);
        fAppend16(Zip, VERSION_NEEDED);
        fAppend16(Zip, 0);
        fAppend16(Zip, Member.mnMethod);
        fAppend16(Zip, DOS_TIME);
        fAppend16(Zip, DOS_DATE);
        fAppend32(Zip, Member.mnCrc);
        fAppend32(Zip, static_cast<uint32_t>(Member.mCompressed.size()));
        fAppend32(Zip, Member.mnUncompressedSize);
        fAppend16(Zip, static_cast<uint16_t>(Member.mName.size()));
        fAppend16(Zip, 0);  // extra
        fAppend16(Zip, 0);  // comment
        fAppend16(Zip, 0);  // disk
        fAppend16(Zip, 0);  // internal attributes
        fAppend32(Zip, 0);  // external attributes
        fAppend32(Zip, static_cast<uint32_t>(Member.mnLocalOffset));
        fAppendText(Zip, Member.mName);
    }
    // Measured before the end record is appended, so it spans just the central headers and their
    // names.
    const size_t nDirectorySize = Zip.size() - mnDirectoryOffset;
    mnEndOffset = Zip.size();
    fAppend32(Zip, 0x06054B50u);
    fAppend16(Zip, 0);
    fAppend16(Zip, 0);
    fAppend16(Zip, static_cast<uint16_t>(mMembers.size()));
    fAppend16(Zip, static_cast<uint16_t>(mMembers.size()));
    fAppend32(Zip, static_cast<uint32_t>(nDirectorySize));
    fAppend32(Zip, static_cast<uint32_t>(mnDirectoryOffset));
    fAppend16(Zip, static_cast<uint16_t>(mComment.size()));
    Zip.insert(Zip.end(), mComment.begin(), mComment.end());
    return Zip;
}

bool CZipWriter::mfWrite(const std::string& Path) { return fWriteFileBytes(Path, mfBuild()); }
