#include "TraceCapture.h"

#include <cstdlib>
#include <sstream>

#include "protocol/NCFLib.h"

namespace testsupport {

TraceCapture::TraceCapture()
{
    NCFSetTraceSink([](const char* text, size_t length,
                       void* self) { static_cast<TraceCapture*>(self)->m_text.append(text, length); },
                    this);
}

TraceCapture::~TraceCapture() { NCFSetTraceSink(nullptr, nullptr); }

bool TraceCapture::TextShows(std::string_view trace, std::string_view secret)
{
    if (trace.find(secret) != std::string::npos)
        return true;
    // A dump line is a two-character prefix and cells " XX"; masked cells end a run of bytes.
    std::string bytes;
    std::istringstream lines{std::string(trace)};
    for (std::string line; std::getline(lines, line);) {
        const bool dump = line.size() >= 5 && (line.size() - 2) % 3 == 0 && line[2] == ' ';
        if (!dump) {
            bytes += '\n';  // no dump line: the run ends
            continue;
        }
        for (size_t at = 2; at + 3 <= line.size(); at += 3) {
            char* end = nullptr;
            const std::string cell = line.substr(at + 1, 2);
            const long value = strtol(cell.c_str(), &end, 16);
            bytes += end == cell.c_str() + 2 ? char(value) : '\n';
        }
    }
    return bytes.find(secret) != std::string::npos;
}

}  // namespace testsupport
