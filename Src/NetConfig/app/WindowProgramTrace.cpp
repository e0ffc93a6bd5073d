/*
 * Connects the protocol library's trace to a stdio stream. Start installs WriteTrace with the
 * stream as its context; the destructor removes the sink before closing the file, so that no later
 * trace text goes to a closed stream.
 */
#include "app/WindowProgramTrace.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

#include "protocol/NCFLib.h"

namespace {

void WriteTrace(const char* text, size_t length, void* context)
{
    auto* file = static_cast<std::FILE*>(context);
    std::fwrite(text, 1, length, file);
    // Flushed after each piece, so that an abrupt end of the program loses none already written.
    std::fflush(file);
}

}  // namespace

CWindowProgramTrace::~CWindowProgramTrace()
{
    NCFSetTraceSink(nullptr, nullptr);
    if (m_file)
        std::fclose(m_file);
}

bool CWindowProgramTrace::Start(const std::string& traceFile, const char* environmentValue, std::string& error)
{
    NCFSetTraceSink(nullptr, nullptr);
    if (!traceFile.empty()) {
        const int fd = ::open(traceFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        m_file = fd >= 0 ? ::fdopen(fd, "w") : nullptr;
        if (!m_file) {
            // errno is read before close(), which may change it.
            error = std::strerror(errno);
            if (fd >= 0)
                ::close(fd);
            return false;
        }
        NCFSetTraceSink(WriteTrace, m_file);
    } else if (environmentValue && std::strcmp(environmentValue, "1") == 0) {
        NCFSetTraceSink(WriteTrace, stderr);
    }
    return true;
}
