#include "TraceCapture.h"

#include "NCFLib.h"

namespace testsupport {

TraceCapture::TraceCapture()
{
    NCFSetTraceSink([](const char* text, size_t length, void* self) {
        static_cast<TraceCapture*>(self)->m_text.append(text, length);
    }, this);
}

TraceCapture::~TraceCapture() { NCFSetTraceSink(nullptr, nullptr); }

}  // namespace testsupport
