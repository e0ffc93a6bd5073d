// Minimal JSON output: objects and arrays written in the order the values are added.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cli {

std::string JsonQuote(const std::string& text);

class JsonObject {
public:
    JsonObject& Add(const std::string& key, const std::string& text) { return Raw(key, JsonQuote(text)); }
    JsonObject& Add(const std::string& key, const char* text) { return Raw(key, JsonQuote(text)); }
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
