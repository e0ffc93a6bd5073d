// Every text the user sees comes from a per-language string file "String.ini". CStringTable
// loads one such file and answers two lookups: a numbered entry of the section
// "String Table", and an entry of a named section (one per dialog, and the menu's).
//
// How the file is read (through kestrone::ProfileFile):
// - The section whose name is "String Table" in any letter case holds the numbered entries;
//   every other section is stored under its name exactly as spelled, and looked up
//   case-sensitively. A section that occurs twice adds its keys to the first.
// - In each line the key is the text before the first "=", read as a decimal integer
//   (leading blanks and a sign accepted, stops at the first non-digit, no digits give 0).
//   Lines without "=" are ignored; the first line with a key wins.
// - The value starts at the first double quote after the "="; a line without one is ignored.
//   Every double quote is removed from the value, then backslash-r becomes a carriage return,
//   backslash-n a line feed and backslash-t a tab, in that order. There is no escape for the
//   backslash itself.
//
// Lookups never fail: a missing entry is an empty text. Built and read on the user-interface
// thread only.
//
// Memory: the texts are kept once, in UTF-8, in one pool, with 12 bytes per entry and
// 16 per section beside them, so a string file of any shape costs a small multiple of its
// size; the file itself is read through ProfileFile, which holds to the same rule.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrone {
class ProfileFile;
}

class CStringTable {
public:
    // Load results.
    static constexpr int kLoaded = 0;
    static constexpr int kMissingFile = -1;  // empty path, no such file, or not readable
    static constexpr int kNoMemory = -2;     // out of memory, or the section list fits no buffer

    // Largest buffer of the growing-buffer rule, in UTF-16 characters: the section-name list,
    // and each section's lines, are read only when they fit (length + 2 below this).
    static constexpr std::size_t kMaxBufferChars = 10'240'000;

    CStringTable() = default;

    // Replaces the whole content with the file's. kMissingFile leaves the previous content
    // in place; kNoMemory leaves the table empty and not loaded.
    int Load(const QString& path);

    // The numbered entry's text, or an empty text.
    QString GetString(int id) const;

    // The entry of the named section (exact name), or an empty text.
    QString GetDlgString(const QString& section, int id) const;

    bool IsLoaded() const { return m_loaded; }

    // The path given to the last Load that found its file.
    const QString& GetFilePath() const { return m_filePath; }

private:
    // A text in m_pool.
    struct Text {
        std::uint32_t offset = 0;
        std::uint32_t size = 0;
    };
    struct Entry {
        int id = 0;
        Text text;
    };
    // A named section: its name and its entries m_dialogEntries[first, first + count).
    struct Section {
        Text name;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    void Clear();
    // Reads the file's sections into the tables; false when the section list fits no buffer.
    bool Build(const kestrone::ProfileFile& file);
    Text Keep(const QByteArray& utf8);
    std::string_view View(Text text) const { return std::string_view(m_pool).substr(text.offset, text.size); }

    std::string m_pool;
    std::vector<Entry> m_entries;        // the numbered entries, by id
    std::vector<Entry> m_dialogEntries;  // by section, then by id
    std::vector<Section> m_sections;     // by name (its UTF-8 bytes)
    QString m_filePath;
    bool m_loaded = false;
};
