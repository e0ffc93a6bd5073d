// A network namespace of the process's own, holding only its own loopback (brought up, for
// simulated devices on 127.x.y.z). The window program searches the network as soon as its main
// window opens, so every test and benchmark that opens it enters one first: nothing it sends
// can reach a network. Every test with simulated devices enters one too, so no other process
// on this machine shares its loopback: not the same test of another checkout on the same
// addresses, nor a flood or a late reply of another test aimed at a port this test's socket
// happens to get next. Children started afterwards (a second program copy, Xvfb, the
// command-line program) live there too.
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
