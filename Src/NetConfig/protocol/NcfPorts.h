// The port list of the NCF library: the USB interfaces and serial ports that may lead
// to a device. NCFListPort builds it (library-wide, kept until the next listing of
// either kind); NCFGetPortEntry hands out its entries.
//
// Thread contract: as the rest of the library, one call at a time.
#pragma once

#include <cwchar>

constexpr int NCF_PORT_NAME_LENGTH = 64;
constexpr int NCF_PORT_PATH_LENGTH = 256;

// Wide texts (wchar_t, UTF-32 here), unlike the rest of the library.
struct NCF_PORT_ENTRY {
    wchar_t szName[NCF_PORT_NAME_LENGTH];  // "USB<i>" or "COM<n>"
    wchar_t szPath[NCF_PORT_PATH_LENGTH];  // the USB printer node, or the serial port's name
};

// Lists the ports of one kind: "USB" or "COM" (the first three characters, case
// counts). Returns the number listed, -1 for another kind, -255 when the USB walk
// failed. USB entries are named by the interface's index among all printer-class
// interfaces, so names can have gaps; serial entries are COM1-COM255 that are present.
int NCFListPort(const char* kind);

// Copies entry `index` of the last listing into `name` (64 wide characters) and
// `path` (256), terminated; -9 when there is no such entry, -1 for a null buffer.
int NCFGetPortEntry(int index, wchar_t* name, wchar_t* path);
