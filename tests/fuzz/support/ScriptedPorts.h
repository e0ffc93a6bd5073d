// Port objects whose printer answers from a script, for the port transport's fuzz target.
//
// - LinePort: a port opened directly. Each time the library asks whether the port is ready
//   (right before it writes the mode switch or a frame), the next answer's bytes go on a
//   fresh line whose far end then stops sending, so reading past the answer ends at once
//   with a receive failure instead of a real time-out. Answer control bit 2 makes the port
//   report itself not ready.
// - HandlerPort: a USB port reached through the port-handler library; the fuzz port
//   handler (FuzzPortHandler.cpp) hands each send-and-receive call the next answer's first
//   datagram with the status that control bits 2-3 name (0 done, 1 time-out, 2 failure);
//   silence is a time-out.
//
// Both fill the library's receive area with the run's filling before each answer, so a
// read past what arrived shows in the twin runs.
#pragma once

#include <memory>

#include "FuzzInput.h"
#include "LibraryTwins.h"

namespace fuzz {

PeerFactory LineScript(const std::deque<Answer>& answers);
PeerFactory HandlerScript(const std::deque<Answer>& answers);

}  // namespace fuzz
