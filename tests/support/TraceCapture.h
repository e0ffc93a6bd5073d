// Collects the library's trace for one test.
#pragma once

#include <string>

namespace testsupport {

class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    const std::string& text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

}  // namespace testsupport
