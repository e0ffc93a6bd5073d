// Reader and writer of profile (INI) files with the behaviour the program's string file and
// settings file rely on:
//
// - Sections start with a line "[name]"; the name runs to the last "]" of the line and is
//   trimmed. Lines before the first section belong to none and are never reported.
// - Every line is trimmed of blanks at both ends. Blank lines and lines starting with ";"
//   (comments) are skipped. Other lines are reported as they stand, also when they have no
//   "=" (the caller decides what to do with those).
// - Section and key names are matched without regard to ASCII letter case. A section whose
//   name occurs again (in any case) continues the first one: its lines follow the first
//   one's, and the name is reported once, spelled as it was first.
// - In "key=value" the key is the trimmed text before the first "=", the value the trimmed
//   text after it. Key lookups find the first line with that key.
// - Text is UTF-8 (a UTF-8 byte-order mark is skipped); files in UTF-16 with a byte-order
//   mark are read as well and written back in UTF-16. Lines end with LF or CR LF.
// - Writing replaces the file as a whole: the new content goes to a temporary file in the
//   same folder, which is flushed and renamed over the old one, so a crash leaves either the
//   old or the new file, never half of one.
//
// Memory: the decoded text is kept whole, once, and beside it 8 bytes per section header and
// a hash table of at most 16 bytes per distinct section name; lines are found in the text
// when asked for. A file of any shape thus costs a small multiple of its size: at most about
// 4 times for one of nothing but headers "[]" (3 bytes each), and about 7 times for one of
// nothing but distinct names "[a]".
//
// Not thread-safe; one object is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrone {

class ProfileFile {
public:
    // What Load found.
    enum class LoadStatus {
        Loaded,      // the file was read
        Missing,     // no file, or the path names something that is not a regular file
        Unreadable,  // the file exists but could not be read
        TooLarge,    // the file is larger than kMaxFileBytes; nothing was read
    };

    // Files above this size are refused rather than read into memory.
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

    ProfileFile() = default;

    // Replaces the content with the file's. On any status but Loaded the object is empty.
    LoadStatus Load(const std::string& path);

    // Parses text held in memory (UTF-8, or UTF-16 with its byte-order mark). Text of
    // kMaxTextBytes or more, once decoded, is not read: the object stays empty.
    void Parse(std::string_view bytes);
    static constexpr std::size_t kMaxTextBytes = 0xFFFFFFF0u;

    // Section names in file order, each once.
    std::vector<std::string> SectionNames() const;
    // The same, one name at a time, without a copy of the list.
    void ForEachSectionName(const std::function<void(std::string_view name)>& visit) const;

    // The lines of the section (all its occurrences, in file order), each trimmed; blank and
    // comment lines left out. Empty when there is no such section.
    std::vector<std::string> SectionLines(std::string_view section) const;
    // The same, one line at a time, without a copy of the lines.
    void ForEachSectionLine(std::string_view section, const std::function<void(std::string_view line)>& visit) const;

    // The number of section headers read (a repeated name counted each time).
    std::size_t HeaderCount() const { return m_sections.size(); }

    // The value of the first "key=value" line of the section with that key; nothing when the
    // section or the key is missing.
    std::optional<std::string> FindValue(std::string_view section, std::string_view key) const;

    // Sets the key's value in place: the first line with that key is rewritten, or a line is
    // added at the end of the section, or the section is added at the end of the file. Every
    // other line stays as it was. Returns false (and changes nothing) for names or values
    // that would break the file's structure: a line break anywhere, a section name with "]",
    // a key that is empty, holds "=" or starts with "[" or ";".
    bool SetValue(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes as they would be written.
    std::string Serialize() const;

    // Writes the whole file through a temporary file and a rename. A path that is a symbolic
    // link is followed, so the link stays and its target is replaced. Returns false on any
    // failure; the old file is then untouched.
    bool Save(const std::string& path) const;

private:
    enum class Encoding { Utf8, Utf8Bom, Utf16Le, Utf16Be };
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // A section header and the lines after it, up to the next header or the end of the
    // text; offsets into m_text.
    struct Section {
        std::uint32_t header = 0;        // start of the header line
        std::uint32_t nextSame = kNone;  // the next section of the same name, in file order
    };

    void ParseBytes(std::string bytes);
    std::string_view NameOf(const Section& section) const;
    // Where the lines after the header begin, and where they end.
    std::size_t BodyOf(const Section& section) const;
    std::size_t BodyEnd(std::size_t index) const;
    // The first section of that name (ASCII case blind), or kNone.
    std::uint32_t FirstOf(std::string_view name) const;
    // The position in m_slots that holds `name`'s first section, or the empty one it would take.
    std::size_t SlotOf(std::string_view name) const;
    // Makes m_slots a free slot of a first section for one more name, growing the table
    // while it would be more than half full.
    void MakeRoomForAName();
    // Calls visit(raw, trimmed, start, end) for each line of [from, to): raw without its line
    // end, start and end its bytes in m_text; stops when visit returns false.
    template <typename Visit>
    void ForEachLine(std::size_t from, std::size_t to, Visit visit) const;
    // Replaces m_text[at, at + length) by `text` and moves the sections after it.
    void Splice(std::size_t at, std::size_t length, std::string_view text);

    std::string m_text;  // the decoded text as read, edits spliced in
    std::vector<Section> m_sections;
    std::vector<std::uint32_t> m_slots;  // open addressing: first sections by folded name
    std::size_t m_names = 0;             // the distinct names in m_slots
    Encoding m_encoding = Encoding::Utf8;
    bool m_crlf = false;  // the file used CR LF; written lines follow it
};

// Length in UTF-16 code units of a UTF-8 text: what the system's wide-character profile reader
// counts when it tells whether a result fits a buffer.
std::size_t Utf16Length(std::string_view utf8);

// The private-profile calls on a file path, each reading (and writing) the file afresh.

// The key's value, or `defaultValue` when the file, the section or the key is missing. The
// result is cut to capacity - 1 UTF-16 code units, as a buffer of `capacity` characters
// holds (never in the middle of a character). A value in matching quotes ("..." or '...') loses
// them.
std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity);

// The key's value read as a decimal integer (leading blanks and a sign accepted, conversion
// stops at the first character that is not a digit, no digits give 0; values beyond 32 bits
// are clamped). A missing file, section or key, or an empty value, gives `defaultValue`.
int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue);

// Sets one key, keeping the rest of the file; creates the file when it does not exist.
// False when the file could not be read or written or the names are refused (SetValue).
bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

// Decimal integer reading as the system's integer reader does it; see ReadProfileInt.
int ParseProfileInt(std::string_view text);

}  // namespace kestrone
