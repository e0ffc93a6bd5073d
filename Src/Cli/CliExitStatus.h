// The exit statuses of kestrone set, reset and passwd, for one device and for a run over many.
#pragma once

namespace cli {

enum ExitStatus : int {
    EXIT_DONE = 0,
    EXIT_FAILED = 1,           // the device or port failed (no answer, an error answer)
    EXIT_USAGE = 2,            // the command line, a file or a value is wrong; nothing written
    EXIT_NOT_FOUND_AGAIN = 3,  // written, but the device did not answer after its restart
    EXIT_WRONG_PASSWORD = 4,   // the device refused the password; nothing written
};

// Stopped by SIGINT, SIGTERM or SIGHUP where the device was not left open (a write under
// way finished first): 128 + the signal's number, as a shell reports a signal.
constexpr int ExitStatusForSignal(int signo) { return 128 + signo; }

}  // namespace cli
