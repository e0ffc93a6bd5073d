/*
 * Reads and edits text made of "[section]" headers and "key=value" lines, keeping its comments,
 * line order and encoding. ParseBytes turns the bytes into UTF-8 in m_text and indexes them:
 * m_sections holds the offset of each header in file order, and m_slots is a hash table from a
 * name to its first section, with sections of the same name linked through nextSame. Lookups walk
 * that chain and scan the text between headers; SetValue edits the text in place and moves the
 * offsets along. Serialize and Save turn the text back into file bytes. The free functions at the
 * end load the file anew on each call.
 */
#include "platform/ProfileFile.h"

#include "platform/UnicodeText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace kestrone {
namespace {

// The line feed is left out because it separates lines and never appears inside one here;
// ParseProfileInt, which takes any text, checks for it separately.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A to Z are folded, whatever the locale, so names that differ in the case of an accented
// letter stay different.
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i]))
            return false;
    return true;
}

bool IsSkipped(std::string_view trimmed) { return trimmed.empty() || trimmed.front() == ';'; }

// The section name of a header line "[name]", or nothing when the line is no header.
std::optional<std::string_view> HeaderName(std::string_view trimmed)
{
    if (trimmed.empty() || trimmed.front() != '[')
        return std::nullopt;
    // The last "]" closes the name, and what follows it is ignored: "[ a ] x" names "a", while
    // "[a] x]" names "a] x". A line that opens with "[" but has no "]" is an ordinary body line.
    const std::size_t close = trimmed.rfind(']');
    if (close == std::string_view::npos || close == 0)
        return std::nullopt;
    return Trim(trimmed.substr(1, close - 1));
}

// Key of a "key=value" line, or nothing for a line without "=".
std::optional<std::string_view> LineKey(std::string_view trimmed)
{
    const std::size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    return Trim(trimmed.substr(0, eq));
}

// Splits at the first "=", so "a = b=c" gives "b=c". Callers make sure through LineKey that the
// line has one.
std::string_view LineValue(std::string_view trimmed) { return Trim(trimmed.substr(trimmed.find('=') + 1)); }

constexpr uint32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at `i` and advances past it; malformed bytes give U+FFFD one
// byte at a time.
uint32_t NextCodePoint(std::string_view s, std::size_t& i)
{
    const auto b0 = uint8_t(s[i]);
    int extra = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else {
        ++i;
        return kReplacement;
    }
    // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
    // below inside the view.
    if (i + extra >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = uint8_t(s[i + k]);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82 and ends as
        // 0x20AC.
        cp = (cp << 6) | (b & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// A UTF-16 file's bytes (after its byte-order mark) as UTF-8; a lone odd byte is dropped.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto first = uint8_t(bytes[i]), second = uint8_t(bytes[i + 1]);
        units += char16_t(bigEndian ? (first << 8 | second) : (second << 8 | first));
    }
    return kestrone::Utf8FromUtf16(units);
}

std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian)
{
    const std::u16string units = kestrone::Utf16FromUtf8(utf8);
    std::string out;
    out.reserve(units.size() * 2);
    for (const char16_t u : units) {
        const char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

// A write may take only part of the data, so the loop goes on from what was accepted; an
// interrupted call is simply repeated.
bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += std::size_t(n);
    }
    return true;
}

std::string ParentFolder(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

// Characters from U+10000 up take a surrogate pair and count as two units; each malformed byte
// counts as one, like the replacement character it decodes to.
std::size_t Utf16Length(std::string_view utf8)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();)
        units += NextCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
    return units;
}

ProfileFile::LoadStatus ProfileFile::Load(const std::string& path)
{
    // Emptied first, so that each failing return leaves an object without sections rather than the
    // contents of an earlier load. WriteProfileString builds a new file from that empty state.
    ParseBytes({});

    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return LoadStatus::Missing;
    if (std::size_t(st.st_size) > kMaxFileBytes)
        return LoadStatus::TooLarge;

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // The file may vanish between stat and open; that is still reported as Missing, while other
    // failures to open it are not.
    if (fd < 0)
        return errno == ENOENT ? LoadStatus::Missing : LoadStatus::Unreadable;
    std::string bytes;
    bytes.reserve(std::size_t(st.st_size));
    char buffer[65536];
    bool failed = false;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            failed = true;
            break;
        }
        if (n == 0)
            break;
        bytes.append(buffer, std::size_t(n));
        // The file may have grown since stat.
        if (bytes.size() > kMaxFileBytes) {
            ::close(fd);
            return LoadStatus::TooLarge;
        }
    }
    ::close(fd);
    if (failed)
        return LoadStatus::Unreadable;
    ParseBytes(std::move(bytes));
    return LoadStatus::Loaded;
}

void ProfileFile::Parse(std::string_view bytes) { ParseBytes(std::string(bytes)); }

// Walks the lines in [from, to) and hands each to `visit` raw (without its line end), trimmed, and
// with the offsets of its start and of its line feed, or `to` when it has none. The walk stops
// when `visit` returns false. A final line feed does not produce an extra empty line: "a\nb\n"
// gives two lines.
template <typename Visit>
void ProfileFile::ForEachLine(std::size_t from, std::size_t to, Visit visit) const
{
    for (std::size_t start = from; start < to;) {
        std::size_t end = m_text.find('\n', start);
        if (end == std::string::npos || end > to)
            end = to;
        std::string_view raw(m_text.data() + start, end - start);
        if (!raw.empty() && raw.back() == '\r')
            raw.remove_suffix(1);
        if (!visit(raw, Trim(raw), start, end))
            return;
        start = end + 1;
    }
}

namespace {

// FNV-1a over the name folded to lower case.
std::size_t FoldedHash(std::string_view name)
{
    // Must fold letters exactly as EqualNoCase does; otherwise two spellings of one name could
    // hash to different slots and no longer find each other.
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : name)
        hash = (hash ^ std::uint8_t(AsciiLower(c))) * 1099511628211ull;
    return std::size_t(hash);
}

}  // namespace

// Finds the slot that holds `name`, or the free slot where it belongs, by stepping on from the
// hashed position. The mask works because the table's size is a power of two, and the search ends
// because MakeRoomForAName keeps at least half of the slots free. The table must not be empty
// here; FirstOf checks for that.
std::size_t ProfileFile::SlotOf(std::string_view name) const
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t at = FoldedHash(name) & mask;
    while (m_slots[at] != kNone && !EqualNoCase(NameOf(m_sections[m_slots[at]]), name))
        at = (at + 1) & mask;
    return at;
}

std::uint32_t ProfileFile::FirstOf(std::string_view name) const
{
    return m_slots.empty() ? kNone : m_slots[SlotOf(name)];
}

// Keeps the table at most half full once one more name is added: the first name makes 8 slots, the
// fourth still fits (2 * 4 = 8), and the fifth doubles the table to 16. Call it before SlotOf when
// adding, since growing moves the slots.
void ProfileFile::MakeRoomForAName()
{
    if (2 * (m_names + 1) <= m_slots.size())
        return;
    std::vector<std::uint32_t> old(std::max<std::size_t>(8, 2 * m_slots.size()), kNone);
    old.swap(m_slots);
    // Only the section each slot points to is placed again; the others of its name hang on it
    // through nextSame, which stays valid because it holds indexes into m_sections.
    for (const std::uint32_t section : old)
        if (section != kNone)
            m_slots[SlotOf(NameOf(m_sections[section]))] = section;
}

void ProfileFile::ParseBytes(std::string bytes)
{
    m_sections.clear();
    m_slots.clear();
    m_names = 0;
    m_crlf = false;
    // This view points into `bytes`: each branch below reads it before changing `bytes`, and it
    // must not be used after them.
    const std::string_view start(bytes);
    if (start.substr(0, 3) == "\xEF\xBB\xBF") {
        m_encoding = Encoding::Utf8Bom;
        bytes.erase(0, 3);
    } else if (start.substr(0, 2) == "\xFF\xFE") {
        m_encoding = Encoding::Utf16Le;
        bytes = Utf16ToUtf8(start.substr(2), false);
    } else if (start.substr(0, 2) == "\xFE\xFF") {
        m_encoding = Encoding::Utf16Be;
        bytes = Utf16ToUtf8(start.substr(2), true);
    } else {
        m_encoding = Encoding::Utf8;
    }
    m_text = bytes.size() < kMaxTextBytes ? std::move(bytes) : std::string();

    const std::size_t firstEnd = m_text.find('\n');
    // The first line alone decides the line ends that Serialize writes for the whole file.
    m_crlf = firstEnd != std::string::npos && firstEnd > 0 && m_text[firstEnd - 1] == '\r';

    // Counted first, so that the tables are made once, at their size.
    std::size_t headers = 0;
    ForEachLine(0, m_text.size(), [&](std::string_view, std::string_view trimmed, std::size_t, std::size_t) {
        headers += HeaderName(trimmed) ? 1 : 0;
        return true;
    });
    m_sections.reserve(headers);
    ForEachLine(0, m_text.size(), [&](std::string_view, std::string_view trimmed, std::size_t begin, std::size_t) {
        if (HeaderName(trimmed))
            m_sections.push_back(Section{std::uint32_t(begin), kNone});
        return true;
    });

    // Each slot keeps the latest section of its name, which links back to the one before;
    // then every chain is turned round into file order, the slot on its first section.
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        // Comes before the reference to a slot is taken, because growing the table would leave
        // that reference dangling.
        MakeRoomForAName();
        std::uint32_t& slot = m_slots[SlotOf(NameOf(m_sections[i]))];
        m_names += slot == kNone ? 1 : 0;
        m_sections[i].nextSame = slot;
        slot = std::uint32_t(i);
    }
    // With sections 0, 2 and 5 of one name, the slot holds 5 and the links run 5, 2, 0; after this
    // pass the slot holds 0 and the links run 0, 2, 5. Lookups depend on that order to let the
    // earliest section win.
    for (std::uint32_t& slot : m_slots) {
        std::uint32_t later = kNone;
        for (std::uint32_t at = slot; at != kNone;) {
            const std::uint32_t earlier = m_sections[at].nextSame;
            m_sections[at].nextSame = later;
            later = at;
            at = earlier;
        }
        slot = later;
    }
}

// Offset of the first byte after the header line, or the end of the text when the header is an
// unfinished last line.
std::size_t ProfileFile::BodyOf(const Section& section) const
{
    const std::size_t end = m_text.find('\n', section.header);
    return end == std::string::npos ? m_text.size() : end + 1;
}

// The name is read from the text each time, so an edit has only offsets to correct. The view
// points into m_text and is no longer valid once the text changes.
std::string_view ProfileFile::NameOf(const Section& section) const
{
    std::string_view line(m_text.data() + section.header, BodyOf(section) - section.header);
    if (!line.empty() && line.back() == '\n')
        line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return HeaderName(Trim(line)).value_or(std::string_view());
}

// A body runs to the next header of whatever name, so m_sections has to stay in file order.
std::size_t ProfileFile::BodyEnd(std::size_t index) const
{
    return index + 1 < m_sections.size() ? m_sections[index + 1].header : m_text.size();
}

void ProfileFile::ForEachSectionName(const std::function<void(std::string_view name)>& visit) const
{
    for (std::size_t i = 0; i < m_sections.size(); ++i) {
        const std::string_view name = NameOf(m_sections[i]);
        // Reported at its first occurrence only.
        if (FirstOf(name) == i)
            visit(name);
    }
}

std::vector<std::string> ProfileFile::SectionNames() const
{
    std::vector<std::string> names;
    ForEachSectionName([&](std::string_view name) { names.emplace_back(name); });
    return names;
}

// Sections that share the name are visited in file order as if they were one. Blank lines and ";"
// comments are left out, but lines without "=" are passed on.
void ProfileFile::ForEachSectionLine(std::string_view section,
                                     const std::function<void(std::string_view line)>& visit) const
{
    for (std::uint32_t i = FirstOf(section); i != kNone; i = m_sections[i].nextSame)
        ForEachLine(BodyOf(m_sections[i]), BodyEnd(i),
                    [&](std::string_view, std::string_view trimmed, std::size_t, std::size_t) {
                        if (!IsSkipped(trimmed))
                            visit(trimmed);
                        return true;
                    });
}

std::vector<std::string> ProfileFile::SectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    ForEachSectionLine(section, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::optional<std::string> ProfileFile::FindValue(std::string_view section, std::string_view key) const
{
    std::optional<std::string> value;
    for (std::uint32_t i = FirstOf(section); i != kNone && !value; i = m_sections[i].nextSame)
        ForEachLine(BodyOf(m_sections[i]), BodyEnd(i),
                    [&](std::string_view, std::string_view trimmed, std::size_t, std::size_t) {
                        if (IsSkipped(trimmed))
                            return true;
                        const auto lineKey = LineKey(trimmed);
                        if (lineKey && EqualNoCase(*lineKey, key))
                            value = std::string(LineValue(trimmed));
                        // The first match ends both the line walk and the section loop, so of
                        // duplicate keys the earliest in the file wins. A key with nothing after
                        // "=" is a match too and gives an empty string, not nullopt.
                        return !value;
                    });
    return value;
}

void ProfileFile::Splice(std::size_t at, std::size_t length, std::string_view text)
{
    m_text.replace(at, length, text);
    // Replacing 10 bytes by 7 gives 2^32 - 3, and adding that to a header at 40 wraps round to 37.
    const auto delta = std::uint32_t(text.size() - length);  // wraps for a shorter text
    // Headers at `at` itself move too, so text inserted right in front of a header lands in the
    // section before it.
    for (Section& s : m_sections)
        if (s.header >= at)
            s.header += delta;
}

// Rewrites the first line with this key among the sections of this name, or adds the line to the
// first such section, or appends a new section. Only the text in memory changes. Returns false,
// with nothing altered, when an argument cannot be stored or the text would grow too large.
bool ProfileFile::SetValue(std::string_view section, std::string_view key, std::string_view value)
{
    auto hasLineBreak = [](std::string_view s) {
        return s.find('\n') != std::string_view::npos || s.find('\r') != std::string_view::npos;
    };
    const std::string_view sectionName = Trim(section);
    const std::string_view keyName = Trim(key);
    // A name or key that would read back as something else is refused: "]" could end the header
    // early, "=" would split the key elsewhere, and a key starting with "[" or ";" could turn into
    // a header or a comment.
    if (sectionName.empty() || hasLineBreak(section) || section.find(']') != std::string_view::npos)
        return false;
    if (keyName.empty() || hasLineBreak(key) || key.find('=') != std::string_view::npos || keyName.front() == '[' ||
        keyName.front() == ';')
        return false;
    if (hasLineBreak(value))
        return false;
    // The 8 covers the characters added around the three parts, at most six: "[", "]", "=", two
    // line feeds, and one more to finish an unended last line.
    if (m_text.size() + sectionName.size() + keyName.size() + value.size() + 8 >= kMaxTextBytes)
        return false;

    const std::uint32_t first = FirstOf(sectionName);
    for (std::uint32_t i = first; i != kNone; i = m_sections[i].nextSame) {
        bool written = false;
        ForEachLine(BodyOf(m_sections[i]), BodyEnd(i),
                    [&](std::string_view raw, std::string_view trimmed, std::size_t start, std::size_t) {
                        if (IsSkipped(trimmed))
                            return true;
                        const auto lineKey = LineKey(trimmed);
                        if (!lineKey || !EqualNoCase(*lineKey, keyName))
                            return true;
                        // Keep the key as it was spelled and rewrite only what follows it.
                        const std::string line = std::string(*lineKey) + "=" + std::string(value);
                        // `line` is a copy because the key is a view into the text that this call
                        // changes. The walk must stop right after, as its offsets are stale by
                        // then. A "\r" at the line's end is outside `raw` and stays.
                        Splice(start, raw.size(), line);
                        written = true;
                        return false;
                    });
        if (written)
            return true;
    }
    const std::string added = std::string(keyName) + "=" + std::string(value) + "\n";
    // A last line without a line end gets one before anything is added after it.
    const char* const lineEnd = !m_text.empty() && m_text.back() != '\n' ? "\n" : "";
    if (first == kNone) {
        m_text += lineEnd;
        // Taken after the missing line end was added, so that the offset falls on the "[".
        const auto header = std::uint32_t(m_text.size());
        m_text += "[" + std::string(sectionName) + "]\n";
        m_text += added;
        m_sections.push_back(Section{header, kNone});
        MakeRoomForAName();
        // The name is known to be new, so its slot is free and no chain needs linking.
        m_slots[SlotOf(sectionName)] = std::uint32_t(m_sections.size() - 1);
        ++m_names;
        return true;
    }
    // After the section's last line that is not blank, so that blank separators stay in front
    // of the next section.
    std::size_t at = BodyOf(m_sections[first]);
    // In "[a]\nx=1\n\n[b]\n" the body starts at 4, the line x=1 moves `at` to 8, and the blank
    // line leaves it there; "y=2\n" then goes in before the blank line, and the header of b moves
    // from 9 to 13.
    ForEachLine(at, BodyEnd(first), [&](std::string_view, std::string_view trimmed, std::size_t, std::size_t end) {
        if (!trimmed.empty())
            at = std::min(end + 1, m_text.size());
        return true;
    });
    // The extra line end matters only at the end of the text; anywhere else the line before
    // already has one.
    Splice(at, 0, (at == m_text.size() ? lineEnd : "") + added);
    return true;
}

// Writes each line with the one kind of line end found at parsing, so mixed ends become uniform
// and an unended last line gets one, then restores the encoding and its byte-order mark.
std::string ProfileFile::Serialize() const
{
    const char* eol = m_crlf ? "\r\n" : "\n";
    std::string text;
    text.reserve(m_text.size() + m_text.size() / 8);
    ForEachLine(0, m_text.size(), [&](std::string_view raw, std::string_view, std::size_t, std::size_t) {
        (text += raw) += eol;
        return true;
    });
    switch (m_encoding) {
    case Encoding::Utf8: return text;
    case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + text;
    case Encoding::Utf16Le: return "\xFF\xFE" + Utf8ToUtf16(text, false);
    case Encoding::Utf16Be: return "\xFE\xFF" + Utf8ToUtf16(text, true);
    }
    return text;
}

// Writes a temporary file beside the target, flushes it and renames it over the target, so a
// reader finds either the old contents or the new ones whole. It shares the target's folder
// because a rename cannot cross file systems.
bool ProfileFile::Save(const std::string& path) const
{
    if (path.empty())
        return false;
    std::string target = path;
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return false;
        mode = st.st_mode & 07777;
        // Resolves links, so that the file a link points to is replaced and the link itself stays.
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    const std::string folder = ParentFolder(target);
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    // mkstemp creates the file readable and writable by its owner only, hence the mode is set
    // here. The data is synced before the rename, so that the new name does not reach the disk
    // ahead of its contents.
    const bool written = WriteAll(fd, Serialize()) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

// Reads blanks, one optional sign, then digits up to the first other character: "12abc" gives 12,
// "-5" gives -5, and text without leading digits gives 0.
int ParseProfileInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (IsBlank(text[i]) || text[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped at 2147483648, one above INT_MAX, so that INT_MIN can still be reached after
        // negation and a long run of digits cannot overflow. "99999999999" ends as 2147483647 and
        // "-99999999999" as -2147483648.
        if (value > (long long)INT_MAX + 1)
            value = (long long)INT_MAX + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    return int(value);
}

namespace {

// The value cut to at most capacity - 1 UTF-16 code units without splitting a character.
std::string CutToCapacity(std::string_view value, std::size_t capacity)
{
    // Without this check, capacity - 1 would wrap to a huge limit.
    if (capacity == 0)
        return {};
    std::size_t units = 0, i = 0;
    while (i < value.size()) {
        std::size_t next = i;
        const std::size_t width = NextCodePoint(value, next) >= 0x10000 ? 2 : 1;
        // With capacity 5, four units are allowed: "abc" followed by a character that needs two
        // units is cut to "abc", since 3 + 2 exceeds 4.
        if (units + width > capacity - 1)
            break;
        units += width;
        i = next;
    }
    return std::string(value.substr(0, i));
}

// Removes one pair of equal quotes; a lone quote or two different ones stay as they are.
std::string_view StripQuotes(std::string_view value)
{
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

std::string ReadProfileString(const std::string& path, std::string_view section, std::string_view key,
                              std::string_view defaultValue, std::size_t capacity)
{
    ProfileFile file;
    std::optional<std::string> value;
    if (file.Load(path) == ProfileFile::LoadStatus::Loaded)
        value = file.FindValue(section, key);
    // A key that is present but empty gives an empty string, not the default. The default keeps
    // its quotes but is cut to the capacity as well.
    return CutToCapacity(value ? StripQuotes(*value) : defaultValue, capacity);
}

int ReadProfileInt(const std::string& path, std::string_view section, std::string_view key, int defaultValue)
{
    ProfileFile file;
    if (file.Load(path) != ProfileFile::LoadStatus::Loaded)
        return defaultValue;
    const auto value = file.FindValue(section, key);
    // An empty value counts as absent here, unlike in ReadProfileString, whereas text that is not
    // a number gives 0 rather than the default.
    if (!value || value->empty())
        return defaultValue;
    return ParseProfileInt(*value);
}

bool WriteProfileString(const std::string& path, std::string_view section, std::string_view key, std::string_view value)
{
    ProfileFile file;
    const auto status = file.Load(path);
    // A missing file starts out empty and is created by Save. One that exists but could not be
    // loaded is left alone, since saving would replace all its contents with this single key.
    if (status != ProfileFile::LoadStatus::Loaded && status != ProfileFile::LoadStatus::Missing)
        return false;
    return file.SetValue(section, key, value) && file.Save(path);
}

}  // namespace kestrone
