// kestrone info ADDRESS: the interface's identity and, as they are added, its settings.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
