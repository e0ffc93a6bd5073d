// Collects the library's trace for one test.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    const std::string& text() const { return m_text; }
    void Clear() { m_text.clear(); }
    // True when `secret` can be read from the trace: as text, or as bytes of its hex dumps,
    // also where the bytes run on over a dump's lines.
    bool Shows(std::string_view secret) const { return TextShows(m_text, secret); }
    // The same for a trace captured elsewhere (another program's standard error).
    static bool TextShows(std::string_view trace, std::string_view secret);

private:
    std::string m_text;
};

}  // namespace testsupport
