// The calling interface of the port-handler library: a shared object that owns USB
// interfaces other programs cannot open and carries their traffic. Six entries, looked
// up by name; texts are UTF-16 (two bytes a character), zero-terminated unless a
// length is given; every entry returns a status word.
#pragma once

#include <cstdint>

using PH_HANDLE = void*;
using PH_STATUS = uint32_t;

// Status words the program tests.
constexpr PH_STATUS PH_OK = 0;
constexpr PH_STATUS PH_BUFFER_TOO_SMALL = 0x80000007u;  // the size needed is in *returned
constexpr PH_STATUS PH_NOT_LOADED = 0x80000001u;        // produced by CPHFunc: no library or no entry
constexpr PH_STATUS PH_TIMEOUT = 0x80010002u;           // SendReceive: no complete answer in time

// Control codes.
constexpr uint32_t PH_IOCTL_LIST_PORTS = 0x40070002u;     // enumeration handle: the port names
constexpr uint32_t PH_IOCTL_PORT_PROPERTY = 0x4007000Bu;  // port handle: a named property
constexpr uint32_t PH_IOCTL_SET_MODE = 0x60050002u;       // port handle: a 32-bit mode value
constexpr uint32_t PH_MODE_VALUE = 2;
constexpr uint32_t PH_EXCHANGE_OPTIONS = 0x00060002u;  // SendReceive option word

// Names: the enumeration, a port ("pipe://QX/NAME/"), the property compared with the path.
constexpr char16_t PH_ENUMERATION_NAME[] = u"pipe://QX/";
constexpr char16_t PH_PORT_NAME_PROPERTY[] = u"PortName/QX";  // sent without terminator

extern "C" {
using PH_OpenFn = PH_STATUS (*)(const char16_t* name, PH_HANDLE* handle);
using PH_CloseFn = PH_STATUS (*)(PH_HANDLE handle);
using PH_LockFn = PH_STATUS (*)(PH_HANDLE handle, uint32_t param);
using PH_UnlockFn = PH_STATUS (*)(PH_HANDLE handle);
using PH_SendReceiveFn = PH_STATUS (*)(PH_HANDLE handle, const void* send, uint32_t sendLength, uint32_t* sent,
                                       uint32_t options, uint32_t timeoutMs, void* receive, uint32_t receiveSize,
                                       uint32_t* received);
using PH_IoctlFn = PH_STATUS (*)(PH_HANDLE handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                                 uint32_t outSize, uint32_t* returned);
}
