// The string file: CStringTable::Load of a file holding the input, then the lookups of the
// numbered entries and of the sections that the input names. Every double quote of a
// value is removed, so no text the table returns may hold one.
#include <QString>

#include <cstdlib>
#include <set>
#include <string>

#include "FuzzReport.h"
#include "MemoryFile.h"
#include "toolkit/StringTable.h"

namespace {

// Keys and section names as the input spells them (read loosely: UTF-8 lines only).
void Names(const uint8_t* data, size_t size, std::set<int>& keys, std::set<std::string>& sections)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start < text.size() && keys.size() < 64 && sections.size() < 16) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        const size_t first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line[first] == '[') {
            const size_t close = line.rfind(']');
            if (close != std::string::npos && close > first)
                sections.insert(line.substr(first + 1, close - first - 1));
        } else if (line.find('=') != std::string::npos) {
            keys.insert(int(strtol(line.c_str(), nullptr, 10)));
        }
        start = end + 1;
    }
}

void ExpectNoQuote(const QString& text, const char* where)
{
    if (text.contains(u'"'))
        fuzz::Fail(std::string("a string-file text kept a double quote (") + where + "): " + text.toStdString());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::MemoryFile file;
    file.Write(data, size);
    CStringTable table;
    const int rc = table.Load(QString::fromStdString(file.Path()));
    fuzz::Reached(rc == CStringTable::kLoaded && table.IsLoaded());

    std::set<int> keys = {0, 128, 10702, 20035};
    std::set<std::string> sections = {"IDD_ABOUTBOX", "String Table"};
    Names(data, size, keys, sections);
    for (int key : keys) {
        ExpectNoQuote(table.GetString(key), "numbered entry");
        for (const std::string& section : sections)
            ExpectNoQuote(table.GetDlgString(QString::fromUtf8(section.data(), qsizetype(section.size())), key),
                          "section entry");
    }
    return 0;
}
