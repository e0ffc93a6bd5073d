#include "DeviceSim/SimStateFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "DeviceSim/SimRegisterBlocks.h"
#include "DeviceSim/SimSettingsKeys.h"

namespace sim {

std::string FormatState(const DeviceConfig& config, const DeviceState& state)
{
    std::ostringstream out;
    out << "# simulated device state; a test artefact holding secrets in the clear\n";
    out << "name=" << config.name << '\n';
    out << "mac=" << MacText(config.mac) << '\n';
    out << "running-address=" << Ipv4Text(state.runningAddress) << '\n';
    out << "window=" << (state.windowOpen ? "open" : "closed") << '\n';
    out << "restarting=" << (state.restarting ? "yes" : "no") << '\n';
    out << "restarts=" << state.restarts << '\n';
    out << "factory-resets=" << state.factoryResets << '\n';
    // Escaped so that an error text with a line break still fills one line.
    out << "bind-error=" << EscapeText(state.bindError) << '\n';
    for (const auto& key : SettingKeys())
        out << key.key << '=' << key.format(state.settings) << '\n';
    const WirelessSettings& w = state.settings.wireless;
    // Built from the settings at this moment, so the blocks show the current fields laid over the
    // stored bytes.
    out << "set-a-block=" << Hex(SetAData(w, config.mac)) << '\n';
    out << "set-b-radio-block=" << Hex(SetBRadioData(w, config.mac)) << '\n';
    out << "set-b-block=" << Hex(SetBData(w, config.mac)) << '\n';
    return out.str();
}

bool WriteFileWhole(const std::string& path, const std::string& text, std::string& error)
{
    // Kept in the target's directory, since a rename cannot cross file systems; the process id
    // keeps two processes apart.
    const std::string temporary = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream file(temporary, std::ios::trunc | std::ios::binary);
        file << text;
        // Flushed before the check, because a failed write may surface only when the buffer is
        // emptied.
        file.flush();
        if (!file) {
            error = "cannot write " + temporary;
            return false;
        }
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot rename to " + path + ": " + strerror(errno);
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::map<std::string, std::string> ParseStateText(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Splits at the first equals sign, so a value may contain more: a=b=c gives key a and
        // value b=c.
        const auto eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos)
            continue;
        // A repeated key keeps its last value.
        values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

bool ReadStateFile(const std::string& path, std::map<std::string, std::string>& values)
{
    std::ifstream file(path, std::ios::binary);
    // The caller's map stays untouched when the file cannot be opened; otherwise it is replaced
    // whole.
    if (!file)
        return false;
    std::stringstream text;
    text << file.rdbuf();
    values = ParseStateText(text.str());
    return true;
}

}  // namespace sim
