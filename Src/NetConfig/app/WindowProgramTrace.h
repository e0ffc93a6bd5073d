// Where the window program's protocol trace goes. The library writes it to standard output
// unless told otherwise; a program started from the desktop would fill the session's log
// with hex dumps, so the window program writes it only when asked: to the file of
// --trace FILE, else to standard error when KESTRONE_TRACE is "1", else nowhere. The library
// masks every secret before any sink sees it.
//
// One object in main(), alive while the program runs; the library's sink points into it.
#pragma once

#include <cstdio>
#include <string>

class CWindowProgramTrace {
public:
    CWindowProgramTrace() = default;
    ~CWindowProgramTrace();
    CWindowProgramTrace(const CWindowProgramTrace&) = delete;
    CWindowProgramTrace& operator=(const CWindowProgramTrace&) = delete;

    // Points the library's trace at its place. traceFile: --trace's FILE, or empty.
    // environmentValue: KESTRONE_TRACE, or null. A new file is made readable by the user
    // only (the trace shows the devices' settings). False, with `error` set, when the file
    // cannot be opened; the trace then goes nowhere.
    bool Start(const std::string& traceFile, const char* environmentValue, std::string& error);

private:
    std::FILE* m_file = nullptr;
};
