// kestrone's commands run in process with a given standard input, what they print kept.
// A fixture that derives from a gtest fixture as well says `using CliRun::Run;`.
#pragma once

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "Cli/Cli.h"

namespace transmittest {

class CliRun {
public:
    // cli::Run with `input` as standard input; `out` and `err` hold what it printed.
    int Run(const std::vector<std::string>& args, const std::string& input = "")
    {
        out.str("");
        err.str("");
        std::istringstream in(input);
        std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
        const int status = cli::Run(args, out, err);
        std::cin.rdbuf(saved);
        return status;
    }
    std::ostringstream out, err;
};

}  // namespace transmittest
