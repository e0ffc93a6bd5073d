// Per-device values in kestrone set's options: {mac}, {ip} and {index} in a text or an
// address stand for the device's MAC address (twelve upper-case hex digits), its address
// as it reports it, and its number in the run (--index, default 1; in a run over many
// devices the first device's, counting up in target order). They are filled in once the
// device has been read, so they work for every kind of target.
#pragma once

#include <string>

#include "Cli/CliSetOptions.h"

namespace cli {

struct TemplateValues {
    std::string mac;  // MacDigits
    std::string ip;   // dotted
    int index = 1;
};

// `text` with each {mac}, {ip} and {index} replaced. Other braces stay as they are, except
// a {word} of lower-case letters, which is taken for a misspelt placeholder: false with a
// message in `error`.
bool ExpandTemplate(const std::string& text, const TemplateValues& values, std::string& expanded, std::string& error);

// Expands the options that may vary per device: --ip, --mask, --gateway, --location,
// --admin, --model-name and --ssid. False with a message naming the option.
bool ExpandSetTemplates(SetOptions& options, const TemplateValues& values, std::string& error);

// True when an option of set holds a placeholder, so that its value differs per device.
bool HasTemplate(const std::string& text);

}  // namespace cli
