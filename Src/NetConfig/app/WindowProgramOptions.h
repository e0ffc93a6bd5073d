// The window program's command line, read before the application object exists, so that
// --help, --version and a wrong option are answered on the terminal without a display.
// Qt's own options (-platform NAME, -display NAME, -style NAME, -reverse, ...) are checked
// here and handed on to the application object; everything else is refused.
#pragma once

#include <string>
#include <vector>

struct WindowProgramOptions {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    // --trace FILE: where the protocol library's trace goes; empty when not given.
    std::string traceFile;
    // For UsageError: what was wrong, as one line without the program's name.
    std::string error;
    // argv[0] and Qt's options with their values, in their order, for the application
    // object; the pointers are those of the argv given.
    std::vector<char*> qtArguments;
};

// Reads argv[1..argc-1]. Our options take the GNU forms "--trace FILE" and "--trace=FILE";
// a Qt option is taken with one dash or two, as Qt takes it, and with its value.
WindowProgramOptions ParseWindowProgramOptions(int argc, char** argv);

// "Usage: KestroneCfg [OPTION]...", the first line of the help and of a usage error.
std::string WindowProgramUsage();
// The whole --help text.
std::string WindowProgramHelp();
