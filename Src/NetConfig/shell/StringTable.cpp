#include "StringTable.h"

#include <QFile>

#include <climits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "ProfileFile.h"

namespace {

const QString kNumberedSection = QStringLiteral("String Table");

// The key before the first "=", read as a decimal integer parser does it.
int ParseKey(QStringView key)
{
    qsizetype i = 0;
    while (i < key.size() && key[i].isSpace()) ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == u'+' || key[i] == u'-')) negative = key[i++] == u'-';
    long long value = 0;
    for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (key[i].unicode() - u'0'), (long long)INT_MAX + 1);
    if (negative) value = -value;
    return int(std::min<long long>(value, INT_MAX));
}

// The value of a line: from the first double quote after the "=", every double quote removed,
// then the three escapes in their order. Nothing when the line has no "=" or no quote.
std::optional<QString> ParseValue(const QString& line, qsizetype equals)
{
    const qsizetype quote = line.indexOf(u'"', equals + 1);
    if (quote < 0) return std::nullopt;
    QString value = line.mid(quote);
    value.remove(u'"');
    value.replace(QLatin1String("\\r"), QStringLiteral("\r"));
    value.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    value.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    return value;
}

// A list as the system's reader returns it (each item and its terminator) fits the largest
// buffer of the growing-buffer rule.
bool FitsBuffer(const std::vector<std::string>& items)
{
    std::size_t length = 0;
    for (const std::string& item : items) length += kestrone::Utf16Length(item) + 1;
    return length + 2 < CStringTable::kMaxBufferChars;
}

void ParseLines(const std::vector<std::string>& lines, std::map<int, QString>& into)
{
    try {
        for (const std::string& raw : lines) {
            const QString line = QString::fromUtf8(raw);
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0) continue;
            const int key = ParseKey(QStringView(line).left(equals));
            if (into.count(key)) continue;  // the first occurrence of a key wins
            if (auto value = ParseValue(line, equals)) into.emplace(key, std::move(*value));
        }
    } catch (const std::bad_alloc&) {
        // Out of memory ends this section; what was parsed so far stays.
    }
}

}  // namespace

void CStringTable::Clear()
{
    m_entries.clear();
    m_sections.clear();
    m_loaded = false;
}

int CStringTable::Load(const QString& path)
{
    if (path.isEmpty()) return kMissingFile;
    kestrone::ProfileFile file;
    const auto status = file.Load(QFile::encodeName(path).toStdString());
    // A file that is not there or cannot be read leaves the table as it was.
    if (status == kestrone::ProfileFile::LoadStatus::Missing ||
        status == kestrone::ProfileFile::LoadStatus::Unreadable)
        return kMissingFile;

    m_filePath = path;
    Clear();
    if (status == kestrone::ProfileFile::LoadStatus::TooLarge) return kNoMemory;
    try {
        const std::vector<std::string> names = file.SectionNames();
        if (!FitsBuffer(names)) return kNoMemory;
        for (const std::string& name : names) {
            const std::vector<std::string> lines = file.SectionLines(name);
            if (!FitsBuffer(lines)) continue;  // a section that fits no buffer is skipped
            const QString sectionName = QString::fromUtf8(name);
            if (sectionName.compare(kNumberedSection, Qt::CaseInsensitive) == 0) {
                ParseLines(lines, m_entries);
            } else {
                Section& section = m_sections[sectionName];
                section.name = sectionName;
                ParseLines(lines, section.entries);
            }
        }
    } catch (const std::bad_alloc&) {
        Clear();
        return kNoMemory;
    }
    m_loaded = true;
    return kLoaded;
}

QString CStringTable::GetString(int id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? QString() : it->second;
}

QString CStringTable::GetDlgString(const QString& section, int id) const
{
    const auto s = m_sections.find(section);
    if (s == m_sections.end()) return {};
    const auto it = s->second.entries.find(id);
    return it == s->second.entries.end() ? QString() : it->second;
}
