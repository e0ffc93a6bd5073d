// The string table behind kestrone discover: the English string file, so the engine and
// the store see the same entries as in the program's windows (the status text of a
// device without one, the board names that set flags).
#pragma once

#include "CliMainWindowLink.h"

namespace cli {

// Loads Resources/EN/String.ini from beside the executable or, in a build tree, from the
// sources; the lookups give empty texts when neither exists.
CliMainWindowLink::Strings LoadEnglishStrings();

}  // namespace cli
