// Where each effector body of the loaded script files stands. Built once when
// the files are read, so that finding (or missing) a name costs a binary
// search instead of a walk of every file before it.
//
// A file whose walk reports anything (a word that is no keyword, a version
// that is not ours) is marked unclean: lookups walk such a file as before, so
// its reports appear exactly where a walk makes them.
#pragma once

#include "Shared/TArray.h"

struct SEfScriptEntry
{
    const char* mszName;  // inside the file's cut copy
    const char* mszBody;
    int mnFile;
    int mnOrder;  // position among all entries, for first-wins ties
};

class CEfScriptIndex
{
public:
    // Walks a copy of the text (reports muted) and keeps its entries.
    void mfAddFile(int nFile, const char* szText);
    // Sorts the entries; call once after the last mfAddFile.
    void mfFinish();
    // The first definition of the name in a clean file (lowest file, then
    // first in that file), or null.
    const SEfScriptEntry* mfFind(const char* szName) const;
    bool mfIsClean(int nFile) const;
    void mfClear();

private:
    struct SFile
    {
        char* mszCut;  // the walked copy the entries point into
        int mnFile;
        bool mbClean;
    };
    TArray<SFile> mFiles;
    TArray<SEfScriptEntry> mEntries;
};
