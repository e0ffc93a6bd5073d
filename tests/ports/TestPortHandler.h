// Control entries of the tests' port-handler library (libNorvaPH.so, built for the
// tests only). It serves ports over device nodes it opens and holds locked, so the
// program cannot open them directly; tests reach these entries with dlsym.
#pragma once

extern "C" {

// Serves the port NAME ("pipe://QX/NAME/") whose "PortName/QX" property is PROPERTY,
// carrying its traffic over NODE. 0, or -1 when the node cannot be opened and locked.
using TestPortHandlerAddPortFn = int (*)(const char* name, const char* property, const char* node);
// Forgets every port and releases its node; clears the switches.
using TestPortHandlerResetFn = void (*)();
// Switches: "list-size-zero" (the enumeration answers its size query with 0 and no
// size), "lock-refused" (Lock fails).
using TestPortHandlerSetSwitchFn = void (*)(const char* name, int on);
// Handles open now, and the number of calls of an entry ("Open", "SendReceive", ...).
using TestPortHandlerOpenHandlesFn = int (*)();
using TestPortHandlerCallsFn = int (*)(const char* entry);
// The last mode value set on a port (0 when none was set).
using TestPortHandlerModeFn = unsigned (*)(const char* name);
}

// Also read when the library loads, for runs in another process:
// KESTRONE_TEST_PORTHANDLER="NAME|PROPERTY|NODE;NAME|PROPERTY|NODE..."
