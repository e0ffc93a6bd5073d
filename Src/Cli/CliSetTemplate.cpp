#include "Cli/CliSetTemplate.h"

#include <cctype>
#include <utility>

namespace cli {

bool ExpandTemplate(const std::string& text, const TemplateValues& values, std::string& expanded, std::string& error)
{
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        const size_t open = text.find('{', i);
        if (open == std::string::npos) {
            out.append(text, i, std::string::npos);
            break;
        }
        out.append(text, i, open - i);
        size_t close = open + 1;
        while (close < text.size() && std::islower(static_cast<unsigned char>(text[close])))
            ++close;
        if (close == open + 1 || close >= text.size() || text[close] != '}') {
            out += '{';  // a brace that opens no placeholder is text
            i = open + 1;
            continue;
        }
        const std::string word = text.substr(open + 1, close - open - 1);
        if (word == "mac")
            out += values.mac;
        else if (word == "ip")
            out += values.ip;
        else if (word == "index")
            out += std::to_string(values.index);
        else {
            error = "{" + word + "} is not a placeholder (use {mac}, {ip} or {index})";
            return false;
        }
        i = close + 1;
    }
    expanded = std::move(out);
    return true;
}

bool HasTemplate(const std::string& text)
{
    for (const char* word : {"{mac}", "{ip}", "{index}"})
        if (text.find(word) != std::string::npos)
            return true;
    return false;
}

bool ExpandSetTemplates(SetOptions& o, const TemplateValues& values, std::string& error)
{
    const std::pair<const char*, std::optional<std::string>*> fields[] = {
        {"--ip", &o.ip},           {"--mask", &o.mask},
        {"--gateway", &o.gateway}, {"--location", &o.location},
        {"--admin", &o.admin},     {"--model-name", &o.modelName},
        {"--ssid", &o.ssid},
    };
    for (const auto& [name, field] : fields) {
        if (!*field)
            continue;
        std::string message;
        if (!ExpandTemplate(**field, values, **field, message)) {
            error = std::string(name) + ": " + message;
            return false;
        }
    }
    return true;
}

}  // namespace cli
