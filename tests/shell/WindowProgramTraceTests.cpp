// Where the window program's protocol trace goes: nowhere unless asked, to standard error with
// KESTRONE_TRACE=1 only, and to --trace's file before anything else. Standard output and
// standard error are caught in files for each case.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "TempFolder.h"
#include "app/WindowProgramTrace.h"
#include "protocol/NCFLib.h"

namespace {

std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Points fd at a file while it lives.
class CaughtOutput {
public:
    CaughtOutput(int fd, const std::string& path) : m_fd(fd), m_saved(::dup(fd))
    {
        std::fflush(nullptr);
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, fd);
        ::close(file);
    }
    ~CaughtOutput()
    {
        std::fflush(nullptr);
        ::dup2(m_saved, m_fd);
        ::close(m_saved);
    }

private:
    int m_fd;
    int m_saved;
};

TEST(WindowProgramTrace, GoesOnlyWhereAsked)
{
    struct Case {
        const char* why;
        bool toFile;
        const char* environment;
        bool expectFile, expectStderr;
    };
    const Case cases[] = {
        {"not asked: nowhere", false, nullptr, false, false},
        {"KESTRONE_TRACE=0: nowhere", false, "0", false, false},
        {"KESTRONE_TRACE=1: standard error", false, "1", false, true},
        {"--trace FILE: the file, whatever KESTRONE_TRACE says", true, "1", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        testsupport::TempFolder folder;
        const std::string traceFile = folder.File("trace");
        {
            CaughtOutput out(1, folder.File("stdout"));
            CaughtOutput err(2, folder.File("stderr"));
            CWindowProgramTrace trace;
            std::string error;
            ASSERT_TRUE(trace.Start(c.toFile ? traceFile : std::string(), c.environment, error)) << error;
            NCFSetMaxTimeout(0);  // traces its name
        }
        NCFTraceToStdout();  // the library's own default, for the next case
        const auto shows = [](const std::string& text) { return text.find("NCFSetMaxTimeout") != std::string::npos; };
        EXPECT_FALSE(shows(Contents(folder.File("stdout")))) << "never standard output";
        EXPECT_EQ(shows(Contents(folder.File("stderr"))), c.expectStderr);
        EXPECT_EQ(shows(Contents(traceFile)), c.expectFile);
    }
}

}  // namespace
