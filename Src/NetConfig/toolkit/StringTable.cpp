#include "toolkit/StringTable.h"

#include <QFile>

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/ProfileFile.h"

namespace {

const QString kNumberedSection = QStringLiteral("String Table");

// The key before the first "=", read as a decimal integer parser does it.
int ParseKey(QStringView key)
{
    qsizetype i = 0;
    while (i < key.size() && key[i].isSpace())
        ++i;
    bool negative = false;
    if (i < key.size() && (key[i] == u'+' || key[i] == u'-'))
        negative = key[i++] == u'-';
    long long value = 0;
    for (; i < key.size() && key[i] >= u'0' && key[i] <= u'9'; ++i)
        value = std::min<long long>(value * 10 + (key[i].unicode() - u'0'), (long long)INT_MAX + 1);
    if (negative)
        value = -value;
    return int(std::min<long long>(value, INT_MAX));
}

// The value of a line: from the first double quote after the "=", every double quote removed,
// then the three escapes in their order. Nothing when the line has no "=" or no quote.
std::optional<QString> ParseValue(const QString& line, qsizetype equals)
{
    const qsizetype quote = line.indexOf(u'"', equals + 1);
    if (quote < 0)
        return std::nullopt;
    QString value = line.mid(quote);
    value.remove(u'"');
    value.replace(QLatin1String("\\r"), QStringLiteral("\r"));
    value.replace(QLatin1String("\\n"), QStringLiteral("\n"));
    value.replace(QLatin1String("\\t"), QStringLiteral("\t"));
    return value;
}

// The length a list has as the system's reader returns it: each item and its terminator.
// It must stay below the largest buffer of the growing-buffer rule.
bool FitsBuffer(std::size_t listLength) { return listLength + 2 < CStringTable::kMaxBufferChars; }

constexpr std::uint32_t kNumbered = 0xFFFFFFFFu;

template <typename Item, typename Key>
const Item* FindSorted(const std::vector<Item>& items, std::size_t first, std::size_t count, const Key& key, auto keyOf)
{
    const auto begin = items.begin() + qsizetype(first), end = begin + qsizetype(count);
    const auto it = std::lower_bound(begin, end, key, [&](const Item& item, const Key& k) { return keyOf(item) < k; });
    return it != end && !(key < keyOf(*it)) ? &*it : nullptr;
}

}  // namespace

void CStringTable::Clear()
{
    m_pool.clear();
    m_pool.shrink_to_fit();
    m_entries.clear();
    m_dialogEntries.clear();
    m_sections.clear();
    m_loaded = false;
}

CStringTable::Text CStringTable::Keep(const QByteArray& utf8)
{
    const Text text{std::uint32_t(m_pool.size()), std::uint32_t(utf8.size())};
    m_pool.append(utf8.constData(), std::size_t(utf8.size()));
    return text;
}

bool CStringTable::Build(const kestrone::ProfileFile& file)
{
    std::size_t listLength = 0;
    file.ForEachSectionName([&](std::string_view name) { listLength += kestrone::Utf16Length(name) + 1; });
    if (!FitsBuffer(listLength))
        return false;

    // Every entry in file order, with its section: an index into `names`, or kNumbered.
    struct Found {
        std::uint32_t section;
        Entry entry;
    };
    std::vector<Text> names;
    std::vector<Found> found;
    file.ForEachSectionName([&](std::string_view name) {
        std::size_t length = 0;
        file.ForEachSectionLine(name, [&](std::string_view line) { length += kestrone::Utf16Length(line) + 1; });
        if (!FitsBuffer(length))
            return;  // a section that fits no buffer is skipped
        const QString sectionName = QString::fromUtf8(name.data(), qsizetype(name.size()));
        std::uint32_t section = kNumbered;
        if (sectionName.compare(kNumberedSection, Qt::CaseInsensitive) != 0) {
            section = std::uint32_t(names.size());
            names.push_back(Keep(sectionName.toUtf8()));
        }
        file.ForEachSectionLine(name, [&](std::string_view raw) {
            const QString line = QString::fromUtf8(raw.data(), qsizetype(raw.size()));
            const qsizetype equals = line.indexOf(u'=');
            if (equals < 0)
                return;
            if (auto value = ParseValue(line, equals))
                found.push_back({section, {ParseKey(QStringView(line).left(equals)), Keep(value->toUtf8())}});
        });
    });

    // Sections whose names read as the same text are one: the first in the file stands for
    // the others.
    std::vector<std::uint32_t> byName(names.size());
    for (std::uint32_t i = 0; i < byName.size(); ++i)
        byName[i] = i;
    std::sort(byName.begin(), byName.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int order = View(names[a]).compare(View(names[b]));
        return order != 0 ? order < 0 : a < b;
    });
    std::vector<std::uint32_t> standsFor(names.size());
    for (std::size_t i = 0; i < byName.size(); ++i)
        standsFor[byName[i]] =
            i > 0 && View(names[byName[i]]) == View(names[byName[i - 1]]) ? standsFor[byName[i - 1]] : byName[i];
    for (Found& f : found)
        if (f.section != kNumbered)
            f.section = standsFor[f.section];

    // By section and id, file order kept among equals: the first occurrence of a key wins.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.section != b.section ? a.section < b.section : a.entry.id < b.entry.id;
    });
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges(names.size());  // first, count
    for (std::size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        if (i > 0 && found[i - 1].section == f.section && found[i - 1].entry.id == f.entry.id)
            continue;
        if (f.section == kNumbered) {
            m_entries.push_back(f.entry);
            continue;
        }
        auto& range = ranges[f.section];
        if (range.second == 0)
            range.first = std::uint32_t(m_dialogEntries.size());
        ++range.second;
        m_dialogEntries.push_back(f.entry);
    }
    for (const std::uint32_t i : byName)
        if (standsFor[i] == i)
            m_sections.push_back(Section{names[i], ranges[i].first, ranges[i].second});
    m_pool.shrink_to_fit();
    m_entries.shrink_to_fit();
    m_dialogEntries.shrink_to_fit();
    return true;
}

int CStringTable::Load(const QString& path)
{
    if (path.isEmpty())
        return kMissingFile;
    kestrone::ProfileFile file;
    const auto status = file.Load(QFile::encodeName(path).toStdString());
    // A file that is not there or cannot be read leaves the table as it was.
    if (status == kestrone::ProfileFile::LoadStatus::Missing || status == kestrone::ProfileFile::LoadStatus::Unreadable)
        return kMissingFile;

    m_filePath = path;
    Clear();
    if (status == kestrone::ProfileFile::LoadStatus::TooLarge)
        return kNoMemory;
    try {
        if (!Build(file)) {
            Clear();
            return kNoMemory;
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
    const Entry* entry = FindSorted(m_entries, 0, m_entries.size(), id, [](const Entry& e) { return e.id; });
    return entry ? QString::fromUtf8(View(entry->text).data(), qsizetype(entry->text.size)) : QString();
}

QString CStringTable::GetDlgString(const QString& section, int id) const
{
    const QByteArray name = section.toUtf8();
    const std::string_view key(name.constData(), std::size_t(name.size()));
    const Section* s =
        FindSorted(m_sections, 0, m_sections.size(), key, [this](const Section& x) { return View(x.name); });
    if (!s)
        return {};
    const Entry* entry = FindSorted(m_dialogEntries, s->first, s->count, id, [](const Entry& e) { return e.id; });
    return entry ? QString::fromUtf8(View(entry->text).data(), qsizetype(entry->text.size)) : QString();
}
