// A tree of fixture files (a sysfs copy, device nodes, link folders) in a folder of the
// test's own, removed with everything in it at the end.
#pragma once

#include <string>

#include "TempFolder.h"

namespace testsupport {

class FixtureTree {
public:
    const std::string& path() const { return m_folder.path(); }
    // Writes `text` to the file at `relative`, making the folders on the way.
    void WriteFile(const std::string& relative, const std::string& text) const;
    // Makes the link at `relative` (folders on the way) pointing at `target`.
    void Link(const std::string& relative, const std::string& target) const;
    // Makes the folder at `relative` and the ones on the way; returns its full path.
    std::string Folder(const std::string& relative) const;

private:
    TempFolder m_folder;
};

}  // namespace testsupport
