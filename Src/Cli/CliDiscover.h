// kestrone discover: runs the network search engine without any window and lists the
// interfaces that answered.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

int RunDiscover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
