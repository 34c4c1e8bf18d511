/*
 * Makes a uniquely named directory under the system's temporary path, resolves names inside it and
 * deletes the tree on destruction. An empty mRoot marks a folder that could not be created.
 */
#include "tools/packs/PackFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace
{
std::atomic<unsigned> gnFolderSerial{0};
}

CPackFolder::CPackFolder()
{
    const auto nStamp = std::chrono::steady_clock::now().time_since_epoch().count();
    std::error_code Error;
    std::filesystem::path Base = std::filesystem::temp_directory_path(Error);
    for (;;)
    {
        std::filesystem::path Candidate =
            Base / ("rdpack-" + std::to_string(nStamp) + "-" + std::to_string(gnFolderSerial++));
        // A false result without an error means the name is already taken, so the loop tries the
        // next serial; a real error leaves mRoot empty.
        if (std::filesystem::create_directory(Candidate, Error))
        {
            mRoot = Candidate.generic_string();
            return;
        }
        if (Error)
            return;
    }
}

CPackFolder::~CPackFolder()
{
    std::error_code Error;
    // Skipping an empty root keeps remove_all off an empty path, and the error_code overload
    // reports failures without throwing.
    if (!mRoot.empty())
        std::filesystem::remove_all(mRoot, Error);
}

std::string CPackFolder::mfPath(const std::string& Name) const
{
    std::filesystem::path Full = std::filesystem::path(mRoot) / Name;
    std::error_code Error;
    std::filesystem::create_directories(Full.parent_path(), Error);
    return Full.generic_string();
}

std::string CPackFolder::mfWrite(const std::string& Name, const TPackBytes& Bytes) const
{
    std::string Path = mfPath(Name);
    fWriteFileBytes(Path, Bytes);
    return Path;
}

bool CPackFolder::mfExists(const std::string& Name) const
{
    std::error_code Error;
    return std::filesystem::exists(std::filesystem::path(mRoot) / Name, Error);
}
