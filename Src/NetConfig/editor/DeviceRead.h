// A device read of the settings sheet, run so that the windows keep painting: the read runs
// on a worker thread while the calling (user-interface) thread waits for it with a busy
// cursor, handling paint and timer events but no user input. The caller's order stays (the
// call returns only when the read has ended) and nothing else can reach the library
// meanwhile, since no click or key is delivered until it ends.
//
// Thread contract: called on the user-interface thread; `read` runs on a worker and must not
// touch widgets. Reads do not nest.
#pragma once

#include <functional>

namespace editor {

// Runs `read` and returns its result.
int RunDeviceRead(const std::function<int()>& read);

}  // namespace editor
