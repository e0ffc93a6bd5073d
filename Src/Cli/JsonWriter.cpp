#include "JsonWriter.h"

#include <cstdio>

namespace cli {

std::string JsonQuote(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char esc[8];
                snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string JsonObject::Text() const
{
    std::string out = "{";
    for (size_t i = 0; i < m_members.size(); ++i) {
        if (i)
            out += ",";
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
