// Minimal JSON output: objects and arrays written in the order the values are added.
// The output is always ASCII, so always valid UTF-8, whatever the texts hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

namespace cli {

// A byte text (from a device or the file system) as a JSON string: each byte stands for the
// code point of the same value, as Latin-1 would read it, so bytes at or above 0x80 come out
// as \u0080-\u00ff and stay distinguishable.
std::string JsonQuote(const std::string& text);

// A text of the program's own (Unicode) as a JSON string; characters outside printable
// ASCII are written as \u escapes (surrogate pairs for characters beyond the BMP).
std::string JsonQuoteText(const QString& text);

// A text read from a device as a JSON string: the characters its bytes stand for by the
// device-text rule (DeviceText.h), as the window shows them, written as JsonQuoteText does.
std::string JsonQuoteDeviceText(std::string_view bytes);

class JsonObject {
public:
    JsonObject& Add(const std::string& key, const std::string& text) { return Raw(key, JsonQuote(text)); }
    JsonObject& Add(const std::string& key, const char* text) { return Raw(key, JsonQuote(text)); }
    JsonObject& Add(const std::string& key, const QString& text) { return Raw(key, JsonQuoteText(text)); }
    JsonObject& AddDeviceText(const std::string& key, std::string_view bytes)
    {
        return Raw(key, JsonQuoteDeviceText(bytes));
    }
    JsonObject& Add(const std::string& key, bool value) { return Raw(key, value ? "true" : "false"); }
    JsonObject& Add(const std::string& key, int64_t value) { return Raw(key, std::to_string(value)); }
    JsonObject& Add(const std::string& key, const JsonObject& object) { return Raw(key, object.Text()); }
    JsonObject& Raw(const std::string& key, std::string json)
    {
        m_members.emplace_back(key, std::move(json));
        return *this;
    }
    std::string Text() const;

private:
    std::vector<std::pair<std::string, std::string>> m_members;
};

std::string JsonArray(const std::vector<JsonObject>& items);

}  // namespace cli
