/*
 * Serves string, integer and key-list reads from one in-memory profile that the constructor loads,
 * and makes changes to that same copy, so nothing reaches the disk until Save. The load status,
 * judged once at construction, decides whether Save may write at all. String reads drop the quotes
 * first and cut to the capacity second, so the quotes take up none of the room.
 */
#include "toolkit/UserSettingsFile.h"

#include "platform/UnicodeText.h"

#include <optional>

namespace {

using kestrone::ProfileFile;

std::string_view StripQuotes(std::string_view value)
{
    // The size check keeps a lone quote character from serving as both ends of a pair. One pair at
    // most is removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// What a buffer of `capacity` wide characters holds of the text: at most capacity - 1 UTF-16
// code units, a surrogate pair never split.
std::string CutToCapacity(std::string_view text, std::size_t capacity)
{
    // Without this return, the unsigned capacity - 1 below would wrap to a huge limit.
    if (capacity == 0)
        return {};
    if (kestrone::Utf16Length(text) <= capacity - 1)
        return std::string(text);
    std::u16string units = kestrone::Utf16FromUtf8(text);
    units.resize(capacity - 1);
    // A high surrogate at the end has lost its other half to the resize. With capacity 3, "a" and
    // an emoji make three units, cut to two, and the stranded half goes too, leaving "a".
    if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF)
        units.pop_back();
    return kestrone::Utf8FromUtf16(units);
}

}  // namespace

CUserSettingsFile::CUserSettingsFile(const std::string& path) : m_path(path)
{
    const ProfileFile::LoadStatus status = m_file.Load(path);
    m_writable = status == ProfileFile::LoadStatus::Loaded || status == ProfileFile::LoadStatus::Missing;
}

std::string CUserSettingsFile::ReadString(std::string_view section, std::string_view key, std::string_view defaultValue,
                                          std::size_t capacity) const
{
    const std::optional<std::string> value = m_file.FindValue(section, key);
    // The default is cut like a stored value but keeps any quotes it has.
    return CutToCapacity(value ? StripQuotes(*value) : defaultValue, capacity);
}

int CUserSettingsFile::ReadInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const std::optional<std::string> value = m_file.FindValue(section, key);
    // An empty value is caught here because the parser would turn it into 0 instead of the
    // default.
    if (!value || value->empty())
        return defaultValue;
    return kestrone::ParseProfileInt(*value);
}

std::vector<std::string> CUserSettingsFile::Keys(std::string_view section) const
{
    std::vector<std::string> keys;
    for (const std::string& line : m_file.SectionLines(section)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string_view key(line.data(), eq);
        // Blanks before the equals sign are not part of the key: "Speed =9" gives "Speed".
        while (!key.empty() && std::string_view(" \t\r\v\f").find(key.back()) != std::string_view::npos)
            key.remove_suffix(1);
        keys.emplace_back(key);
    }
    return keys;
}

bool CUserSettingsFile::Write(std::string_view section, std::string_view key, std::string_view value)
{
    return m_file.SetValue(section, key, value);
}

bool CUserSettingsFile::WriteInt(std::string_view section, std::string_view key, int value)
{
    return Write(section, key, std::to_string(value));
}

bool CUserSettingsFile::Save() const { return m_writable && m_file.Save(m_path); }
