// A fresh temporary folder for generated pack fixtures, removed with its
// contents on destruction.
#pragma once

#include <string>

#include "tools/packs/PackBytes.h"

class CPackFolder
{
public:
    CPackFolder();
    ~CPackFolder();
    CPackFolder(const CPackFolder&) = delete;
    CPackFolder& operator=(const CPackFolder&) = delete;

    const std::string& mfRoot() const { return mRoot; }
    // "<root>/<name>"; sub-folders of the name are created.
    std::string mfPath(const std::string& Name) const;
    // Writes a file under the folder and returns its path.
    std::string mfWrite(const std::string& Name, const TPackBytes& Bytes) const;
    bool mfExists(const std::string& Name) const;

private:
    std::string mRoot;
};
