/*
 * Reads a pack entry through the pack's cache, telling a refused allocation apart from other
 * failures.
 */
#include "RenderDll/Common/Models/EntryRecords.h"

#include "Core/ResFile.h"

SPackEntry fPackEntry(CResFile& Pack, const char* szName)
{
    SPackEntry Entry;
    const int nLength = Pack.mfFileRead(szName);
    if (nLength <= 0)
    {
        Entry.mbNoMemory = Pack.mfNoMemory() != nullptr;
        return Entry;
    }
    Entry.mpData = static_cast<const uint8_t*>(Pack.mfFileGetBuf(szName));
    // Without a buffer the length is zero too, so the pair stays consistent.
    Entry.mnLength = Entry.mpData ? nLength : 0;
    return Entry;
}
