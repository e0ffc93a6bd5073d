/*
 * Builds fixture entries below the temporary folder; each method joins its relative path to that
 * folder and makes missing parents first.
 */
#include "FixtureTree.h"

#include <filesystem>
#include <fstream>

namespace testsupport {

std::string FixtureTree::Folder(const std::string& relative) const
{
    const std::filesystem::path full = std::filesystem::path(path()) / relative;
    std::filesystem::create_directories(full);
    return full.string();
}

void FixtureTree::WriteFile(const std::string& relative, const std::string& text) const
{
    const std::filesystem::path full = std::filesystem::path(path()) / relative;
    std::filesystem::create_directories(full.parent_path());
    // Replaces an existing file's text; the stream closes here, so the text is readable on return.
    std::ofstream(full) << text;
}

void FixtureTree::Link(const std::string& relative, const std::string& target) const
{
    const std::filesystem::path full = std::filesystem::path(path()) / relative;
    std::filesystem::create_directories(full.parent_path());
    // The target is stored as given and need not exist; an existing link makes this throw.
    std::filesystem::create_symlink(target, full);
}

}  // namespace testsupport
