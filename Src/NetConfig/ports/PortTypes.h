// Plain records and values shared by the port objects and the library's port transport.
#pragma once

#include <cstdint>

// The serial settings chosen by the user and handed to CComPortSupport::Open.
struct COM_SETTINGS {
    int nPort;         // serial port number 1-256 (not used by Open)
    int nBaudIndex;    // 0-5: 9600, 14400, 19200, 38400, 57600, 115200 bit/s
    int nParityIndex;  // 0 none, 1 odd, 2 even (3 mark, 4 space)
    int nFlowIndex;    // 0 none, 1 RTS/CTS, 2 DTR/DSR, 3 XON/XOFF
};

// A port handle: a file descriptor for a port opened directly, or the port handler's
// own handle value when the port was opened through it. -1 means closed.
using PORT_HANDLE = intptr_t;
constexpr PORT_HANDLE INVALID_PORT_HANDLE = -1;

// Read and write time-outs of a serial line, in milliseconds. An interval of
// MAXDWORD with zero read multiplier and constant makes reads return at once with
// what is there; a zero total (multiplier and constant) sets no total limit.
struct COMMTIMEOUTS {
    uint32_t ReadIntervalTimeout;
    uint32_t ReadTotalTimeoutMultiplier;
    uint32_t ReadTotalTimeoutConstant;
    uint32_t WriteTotalTimeoutMultiplier;
    uint32_t WriteTotalTimeoutConstant;
};
constexpr uint32_t MAXDWORD = 0xFFFFFFFFu;

// The four time-outs a USB port keeps for its node, in this order: read multiplier
// and read constant in microseconds (per byte, and once per read), write multiplier
// and write constant in milliseconds.
struct USB_TIMEOUTS {
    uint32_t dwReadMultiplier;
    uint32_t dwReadConstant;
    uint32_t dwWriteMultiplier;
    uint32_t dwWriteConstant;
};
