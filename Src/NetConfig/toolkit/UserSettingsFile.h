// The settings file read and written in one pass: loaded once, every key read from memory
// with the private-profile readers' rules (kestrone::ReadProfileString, ReadProfileInt),
// every key set in memory and the whole file saved once through a temporary file and a
// rename. Reading key by key from the path would load the file once per key, and writing
// key by key would replace it once per key, so a failure midway would leave half a save.
//
// Thread contract: one thread at a time (the user-interface thread).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProfileFile.h"

class CUserSettingsFile {
public:
    // Loads the file. A missing file reads as empty and is created by Save; a file that
    // exists but cannot be read (too large, unreadable) also reads as empty, and Save then
    // refuses to replace it, since what it holds would be lost.
    explicit CUserSettingsFile(const std::string& path);

    // The key's value with matching quotes removed, cut to capacity - 1 UTF-16 code units
    // (never inside a character); `defaultValue` when the key is missing.
    std::string ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           std::size_t capacity) const;

    // The key's value as a decimal integer (kestrone::ParseProfileInt: no digits give 0);
    // `defaultValue` when the key is missing or its value empty.
    int ReadInt(std::string_view section, std::string_view key, int defaultValue) const;

    // The keys of the section's "key=value" lines, in file order (repeats included).
    std::vector<std::string> Keys(std::string_view section) const;

    // Sets the key in memory, in place or at the end of its section (or of the file).
    bool Write(std::string_view section, std::string_view key, std::string_view value);
    bool WriteInt(std::string_view section, std::string_view key, int value);

    // Writes the file whole; false when it was not written (see the constructor).
    bool Save() const;

private:
    std::string m_path;
    kestrone::ProfileFile m_file;
    bool m_writable = false;  // loaded, or missing and so to be created
};
