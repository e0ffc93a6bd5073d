// A folder of the test's own, removed with everything in it at the end.
#pragma once

#include <string>

namespace testsupport {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }
    // Writes `text` to the file at `relative`, making the folders on the way.
    void WriteFile(const std::string& relative, const std::string& text) const;
    // Makes the link at `relative` (folders on the way) pointing at `target`.
    void Link(const std::string& relative, const std::string& target) const;
    // Makes the folder at `relative` and the ones on the way; returns its full path.
    std::string Folder(const std::string& relative) const;

private:
    std::string m_path;
};

}  // namespace testsupport
