/*
 * Makes a uniquely named folder under the system's temporary directory and resolves all relative
 * paths against it. The helpers create missing parent folders first, so a test can lay out a tree
 * in any order.
 */
#include "TempFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace testsupport {

TempFolder::TempFolder()
{
    // mkdtemp replaces the six X characters in place, so the string then holds the real name.
    std::string pattern = (std::filesystem::temp_directory_path() / "kestrone-ports-XXXXXX").string();
    EXPECT_NE(mkdtemp(pattern.data()), nullptr);
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::Folder(const std::string& relative) const
{
    const std::filesystem::path full = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(full);
    return full.string();
}

void TempFolder::WriteFile(const std::string& relative, const std::string& text) const
{
    const std::filesystem::path full = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full) << text;
}

void TempFolder::Link(const std::string& relative, const std::string& target) const
{
    const std::filesystem::path full = std::filesystem::path(m_path) / relative;
    std::filesystem::create_directories(full.parent_path());
    std::filesystem::create_symlink(target, full);
}

}  // namespace testsupport
