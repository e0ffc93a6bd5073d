/*
 * Sorts the command line into the program's own options and Qt's. ParseWindowProgramOptions walks
 * argv once: its own options fill the result, Qt's are checked against the name tables and copied
 * as pointers into qtArguments, and the first argument that fits neither ends the walk through
 * Refuse. The pointers are argv's own, so argv must outlive their use.
 */
#include "app/WindowProgramOptions.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "KestroneVersion.h"
#include "platform/TerminalText.h"

namespace {

// Qt's options, as QGuiApplication, QApplication and the X11 platform take them.
constexpr std::string_view kQtOptionsWithValue[] = {
    "platform",
    "platformpluginpath",
    "platformtheme",
    "plugin",
    "qwindowgeometry",
    "qwindowicon",
    "qwindowtitle",
    "display",
    "geometry",
    "title",
    "icon",
    "name",
    "session",
    "style",
    "stylesheet",
};
// These stand alone: none of them takes the next argument as its value.
constexpr std::string_view kQtFlags[] = {"reverse", "testability", "nograb", "dograb", "sync", "widgetcount"};
// Taken only in the joined form "-NAME=VALUE".
constexpr std::string_view kQtJoinedOptions[] = {"qmljsdebugger", "style", "stylesheet"};

template <size_t N>
bool Among(const std::string_view (&names)[N], std::string_view name)
{
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

WindowProgramOptions Refuse(std::string error)
{
    WindowProgramOptions refused;
    refused.action = WindowProgramOptions::Action::UsageError;
    refused.error = std::move(error);
    return refused;
}

// The argument passes through TerminalText because the message is meant for a terminal.
std::string Quoted(std::string_view argument) { return "'" + platform::TerminalText(argument) + "'"; }

}  // namespace

WindowProgramOptions ParseWindowProgramOptions(int argc, char** argv)
{
    WindowProgramOptions options;
    if (argc > 0)
        options.qtArguments.push_back(argv[0]);
    bool help = false, version = false;
    // The walk goes on after --help or --version, so a wrong option later on still gives a usage
    // error.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
        } else if (argument == "--version") {
            version = true;
        } else if (argument == "--trace") {
            if (i + 1 >= argc)
                return Refuse("option '--trace' requires an argument");
            // The next argument is taken whatever it looks like, and a later --trace replaces an
            // earlier one.
            options.traceFile = argv[++i];
        } else if (argument.starts_with("--trace=")) {
            options.traceFile = argument.substr(std::strlen("--trace="));
            if (options.traceFile.empty())
                return Refuse("option '--trace' requires an argument");
        } else if (argument.size() > 1 && argument[0] == '-') {
            // Qt reads "--name" as "-name".
            const std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
            const size_t equals = name.find('=');
            // "-style=fusion" is cut at the equals sign to "style" and passes as one argument,
            // while "-platform=xcb" has no joined form in the table and is refused below, where
            // its whole text is looked up as a name.
            if (equals != std::string_view::npos && Among(kQtJoinedOptions, name.substr(0, equals))) {
                options.qtArguments.push_back(argv[i]);
            } else if (Among(kQtFlags, name)) {
                options.qtArguments.push_back(argv[i]);
            } else if (Among(kQtOptionsWithValue, name)) {
                if (i + 1 >= argc)
                    return Refuse("option " + Quoted(argument) + " requires an argument");
                options.qtArguments.push_back(argv[i]);
                // Option and value go on as two neighbouring entries, and the increment keeps the
                // loop from reading the value as an option.
                options.qtArguments.push_back(argv[++i]);
            } else {
                return Refuse("unrecognized option " + Quoted(argument));
            }
        } else {
            // A lone "-" ends up here too, since the branch above needs more than one character.
            return Refuse("unexpected argument " + Quoted(argument));
        }
    }
    // Help wins when both were given.
    if (help)
        options.action = WindowProgramOptions::Action::Help;
    else if (version)
        options.action = WindowProgramOptions::Action::Version;
    return options;
}

std::string WindowProgramUsage() { return "Usage: KestroneCfg [--trace FILE] [QT-OPTION]..."; }

std::string WindowProgramHelp()
{
    return WindowProgramUsage() +
           "\n"
           "Finds the network interface boards of point-of-sale printers on the network and on\n"
           "USB and serial ports, and reads and changes their settings, in a window.\n"
           "\n"
           "  --trace FILE   write the protocol trace to FILE (passwords and keys masked);\n"
           "                 KESTRONE_TRACE=1 in the environment writes it to standard error\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "\n"
           "The options of every Qt program are taken too, among them -platform NAME,\n"
           "-display NAME (X11), -style NAME, -reverse and -qwindowgeometry WxH+X+Y.\n"
           "\n"
           "Exit status: 0 when the window was closed or the start refused with a message,\n"
           "1 when the trace file cannot be opened, 2 for a wrong option.\n"
           "\n"
           "Report bugs to: " +
           std::string(kestrone::kBugReportAddress) + "\n";
}
