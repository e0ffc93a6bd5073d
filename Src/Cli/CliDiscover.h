// kestrone discover: runs the network search engine without any window and lists the
// interfaces that answered.
//
// When the wait ends: answers that arrive later are not taken, but every answer taken
// before gets all its follow-up queries, however long they take (a board that answers only
// broadcasts costs a timeout for its reachability check), and the listing is printed as
// soon as the last of them is done. So what is listed depends only on which boards
// answered within the wait, not on how long the follow-ups of the others took. --settle and
// --count end the wait early: once no new answer came for that long after the first one, or
// once that many devices are stored.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

int RunDiscover(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
