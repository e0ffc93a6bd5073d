// The window program searches the network as soon as its main window opens, so every test and
// benchmark that opens it first moves its own process into a network namespace of its own,
// holding only its own loopback (brought up, for simulated devices on 127.x.y.z): nothing it
// sends can reach a network. Children started
// afterwards (a second program copy, Xvfb) live there too.
#pragma once

namespace kestrone::testing {

// Enters a new network namespace: as root directly, else inside a new user namespace of this
// user (mapped to root there), and brings that namespace's loopback up. Call it while the
// process has a single thread. True when the process sees no interface but the loopback
// afterwards and the loopback is up.
bool EnterEmptyNetworkNamespace();

// True when this process sees no network interface but the loopback.
bool InEmptyNetworkNamespace();

}  // namespace kestrone::testing
