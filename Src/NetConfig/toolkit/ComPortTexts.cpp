#include "toolkit/ComPortTexts.h"

#include "toolkit/StringTable.h"

namespace kestrone {
namespace {

std::optional<std::string> TextOf(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    return text.toLocal8Bit().toStdString();
}

}  // namespace

ports::ComPortNames ComPortNamesFrom(const std::function<QString(int id)>& lookup)
{
    return {TextOf(lookup(ports::kComNameEntry)), TextOf(lookup(ports::kComAliasEntry))};
}

ports::ComPortNames ComPortNamesFrom(const CStringTable& table)
{
    return ComPortNamesFrom([&table](int id) { return table.GetString(id); });
}

}  // namespace kestrone
