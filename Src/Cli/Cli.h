// The command-line front end: kestrone COMMAND [OPTIONS]. Results go to `out`, errors
// (one line each) to `err`; the return value is the process exit status.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
