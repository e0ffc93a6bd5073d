#include "Cli/JsonWriter.h"

#include <cstdio>

#include "model/DeviceText.h"

namespace cli {
namespace {

// One code unit (a byte's value, or a UTF-16 unit) inside a JSON string.
void AppendUnit(std::string& out, unsigned unit)
{
    switch (unit) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default:
        if (unit >= 0x20 && unit < 0x7F) {
            out += char(unit);
        } else {
            char esc[8];
            snprintf(esc, sizeof esc, "\\u%04x", unit);
            out += esc;
        }
    }
}

}  // namespace

std::string JsonQuote(const std::string& text)
{
    std::string out = "\"";
    // The unsigned type keeps bytes from 0x80 up from turning negative.
    for (const unsigned char c : text)
        AppendUnit(out, c);
    return out + "\"";
}

std::string JsonQuoteText(const QString& text)
{
    std::string out = "\"";
    for (const QChar c : text)
        AppendUnit(out, c.unicode());
    return out + "\"";
}

std::string JsonQuoteDeviceText(std::string_view bytes) { return JsonQuoteText(kestrone::DecodeDeviceText(bytes)); }

std::string JsonObject::Text() const
{
    std::string out = "{";
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (i)
            out += ",";
        // Only the key is quoted here; the value was encoded when it was added.
        out += JsonQuote(m_members[i].first) + ":" + m_members[i].second;
    }
    return out + "}";
}

std::string JsonArray(const std::vector<JsonObject>& items)
{
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i)
        out += (i ? "," : "") + items[i].Text();
    return out + "]";
}

}  // namespace cli
