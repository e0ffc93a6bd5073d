// The profile-file reader and writer (kestrone::ProfileFile) on the input as a file's bytes:
// section list, section lines and key lookups; one key written in place and the file
// serialized and read back; the private-profile string read through a file path.
// Properties:
// - After SetValue, the file read back gives the value (trimmed) for that key, every other
//   section keeps its lines, and the key's section keeps every other line.
// - ReadProfileString never returns more UTF-16 units than its buffer holds.
//
// Options: which section and key to write (an existing one or a new one), which value,
// the buffer size of the string read. Then the file's bytes.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "FuzzReport.h"
#include "MemoryFile.h"
#include "platform/ProfileFile.h"

namespace {

using kestrone::ProfileFile;

const char* const kValues[] = {"1", "  padded value  ", "", "a=b;c", "[not a header]", "; not a comment"};

bool Printable(const std::string& s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
}

// Trimmed of the blanks the reader trims.
std::string Trimmed(const std::string& s)
{
    const char* const blanks = " \t\r\v\f";
    const size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

bool SameNameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::optional<std::string> KeyOf(const std::string& line)
{
    const size_t eq = line.find('=');
    if (eq == std::string::npos)
        return std::nullopt;
    return Trimmed(line.substr(0, eq));
}

ProfileFile ReadBack(const ProfileFile& file)
{
    ProfileFile again;
    again.Parse(file.Serialize());
    return again;
}

// The section's lines after the write, against before: the key's line changed in place or
// one line added for it; nothing else.
void ExpectKeyWrittenInPlace(const std::vector<std::string>& before, const std::vector<std::string>& after,
                             const std::string& key, const std::string& value)
{
    auto isKeyLine = [&](const std::string& line) {
        const auto k = KeyOf(line);
        return k && SameNameNoCase(*k, key) && Trimmed(line.substr(line.find('=') + 1)) == Trimmed(value);
    };
    if (after.size() == before.size()) {
        size_t changed = 0;
        for (size_t i = 0; i < after.size(); ++i)
            if (after[i] != before[i]) {
                ++changed;
                if (!isKeyLine(after[i]))
                    fuzz::Fail("a line other than the key's changed: \"" + before[i] + "\" became \"" + after[i] +
                               "\"");
            }
        if (changed > 1)
            fuzz::Fail("writing one key changed " + std::to_string(changed) + " lines");
        return;
    }
    if (after.size() != before.size() + 1)
        fuzz::Fail("writing one key changed the section from " + std::to_string(before.size()) + " to " +
                   std::to_string(after.size()) + " lines");
    for (size_t skip = 0; skip < after.size(); ++skip) {
        if (!isKeyLine(after[skip]))
            continue;
        std::vector<std::string> rest = after;
        rest.erase(rest.begin() + std::ptrdiff_t(skip));
        if (rest == before)
            return;
    }
    fuzz::Fail("the added key line is missing or other lines changed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const uint8_t which = input.Byte();
    const std::string value = kValues[input.Byte() % (sizeof kValues / sizeof kValues[0])];
    const size_t capacity = 1 + input.Byte();
    const std::vector<uint8_t> bytes = input.Rest();
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    ProfileFile file;
    file.Parse(text);
    const std::vector<std::string> names = file.SectionNames();
    std::string section = "Fuzz Section", key = "NewKey";
    if ((which & 1) && !names.empty()) {
        section = names[(which >> 1) % names.size()];
        const std::vector<std::string> lines = file.SectionLines(section);
        if ((which & 0x80) && !lines.empty())
            if (const auto k = KeyOf(lines[(which >> 1) % lines.size()]))
                key = *k;
    }
    for (const std::string& name : names)
        for (const std::string& line : file.SectionLines(name))
            if (const auto k = KeyOf(line))
                (void)file.FindValue(name, *k);

    const ProfileFile before = ReadBack(file);
    const bool written = file.SetValue(section, key, value);
    if (written && Printable(section) && Printable(key)) {
        const ProfileFile after = ReadBack(file);
        const auto found = after.FindValue(section, key);
        if (!found || *found != Trimmed(value))
            fuzz::Fail("[" + section + "] " + key + " read back as " + (found ? "\"" + *found + "\"" : "nothing") +
                       " after writing \"" + value + "\"");
        for (const std::string& name : before.SectionNames()) {
            if (SameNameNoCase(name, section))
                ExpectKeyWrittenInPlace(before.SectionLines(name), after.SectionLines(name), key, value);
            else if (before.SectionLines(name) != after.SectionLines(name))
                fuzz::Fail("writing into [" + section + "] changed section [" + name + "]");
        }
    }
    fuzz::Reached(written);

    static fuzz::MemoryFile onDisk;
    onDisk.Write(bytes.data(), bytes.size());
    const std::string read = kestrone::ReadProfileString(onDisk.Path(), section, key, "default", capacity);
    if (kestrone::Utf16Length(read) > capacity - 1)
        fuzz::Fail("ReadProfileString returned " + std::to_string(kestrone::Utf16Length(read)) +
                   " characters for a buffer of " + std::to_string(capacity));
    (void)kestrone::ReadProfileInt(onDisk.Path(), section, key, -1);
    return 0;
}
