// The library operations of the fuzz targets, each made from the option bytes at the start
// of an input, so a target and the seed writer build the same call from the same bytes.
// Every operation puts its output records into the run's Record; the twin runs compare
// them with the requests sent.
#pragma once

#include "FuzzInput.h"
#include "LibraryTwins.h"

namespace fuzz {

struct Operation {
    int retries = 2;           // sends of one request
    bool portHandler = false;  // port operations: through the port-handler library
    LibraryCall call;
};

// Options: form (bit 0: by MAC), sends (1 + n % 3).
Operation NicInfoOperation(FuzzInput& options);
// Options: form (bit 0: by MAC; bit 1: no TCP/IP record; bit 2: no wireless record), sends.
Operation SettingsReadOperation(FuzzInput& options);
// Options: form (bit 0: by MAC; bit 1: no TCP/IP record; bit 2: wired, no wireless record;
// bit 3: register set B), security (n % 5), channel, new password (bit 0), sends.
Operation SettingsWriteOperation(FuzzInput& options);
// Options: query (n % 3: link status, link status by MAC, board status), sends.
Operation StatusOperation(FuzzInput& options);
// Options: operation (n % 4: read location, read administrator, write location, write the
// model name by MAC), sends.
Operation IdentityTextOperation(FuzzInput& options);
// One UDP exchange. Options: request letter, function code, MAC filter (bit 0) and
// position (the other bits), sends.
Operation AcceptanceOperation(FuzzInput& options);
// Over a port. Options: path (bit 0: port handler), operation (n % 4: NIC information,
// settings read, board status, location text), sends.
Operation PortOperation(FuzzInput& options);

using OperationMaker = Operation (*)(FuzzInput& options);

// The body of a UDP target: the operation from the input's options, run twice against the
// input's answers (RunTwice). Returns the first run's result.
int RunUdpTarget(const uint8_t* data, size_t size, OperationMaker make, const char* what);

}  // namespace fuzz
