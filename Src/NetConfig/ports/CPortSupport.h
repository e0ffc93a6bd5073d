// The port object that the library's by-handle operations take. Derived classes open
// a serial line (CComPortSupport) or a USB printer node (CUSBPortSupport); the caller
// creates, opens, passes in and deletes it around one dialogue with a device.
//
// Thread contract: a port object is used by one thread at a time.
#pragma once

#include <cstdint>

#include "ports/PortTypes.h"

class CPortSupport {
public:
    CPortSupport() = default;
    CPortSupport(const CPortSupport&) = delete;
    CPortSupport& operator=(const CPortSupport&) = delete;

    // The virtual operations, in this order. The base destructor does not close the handle.
    virtual ~CPortSupport();
    // True when the port can take a request; the base asks only that it is open.
    virtual bool IsReady();
    // Opens the port at `path` with kind-specific parameters; the base cannot open.
    virtual bool Open(const char* path, const void* param);
    // Brings the port back after a refused mode switch; false ends the attempt.
    virtual bool Recover();
    // True when the traffic goes through the port-handler library instead of the handle.
    virtual bool UsesPortHandler();

    PORT_HANDLE Handle() const { return m_hPort; }

    // Direct-handle I/O, governed by the time-outs in force (see below). Not available
    // while the port uses the port handler (EBADF).
    //
    // ReadPort: true with the bytes that came in `got` (possibly fewer than asked, also
    // none, when the line's time-outs passed); false with errno on a failed read, and
    // ETIMEDOUT when the node's read time-out passed without any byte. A peer that has
    // gone (end of file) is the failure EIO.
    bool ReadPort(void* buffer, uint32_t length, uint32_t* got);
    // WritePort: true with the bytes written in `put` (fewer on a write time-out); false
    // with errno on a failed write.
    bool WritePort(const void* data, uint32_t length, uint32_t* put);

    // Serial line time-outs. Only a terminal takes them (false with ENOTTY otherwise,
    // EBADF when closed); from then on they govern ReadPort and WritePort.
    bool SetCommTimeouts(const COMMTIMEOUTS& timeouts);
    // The node time-outs that the port keeps for a device node that is not a terminal
    // (a USB printer node). Setting them makes them govern ReadPort and WritePort.
    // False with EBADF when the port is closed.
    bool GetNodeTimeouts(USB_TIMEOUTS* timeouts) const;
    bool SetNodeTimeouts(const USB_TIMEOUTS& timeouts);

    // What a node holds until someone sets them: a short read wait and generous writes.
    static constexpr USB_TIMEOUTS kInitialNodeTimeouts{10, 50, 50, 2000};

protected:
    bool IsOpen() const { return m_hPort != INVALID_PORT_HANDLE; }
    // The descriptor of a directly opened port, or -1.
    int Fd();
    // A freshly opened port starts with the node time-outs in force.
    void ResetTimeouts();

    PORT_HANDLE m_hPort = INVALID_PORT_HANDLE;

private:
    bool ReadLine(int fd, uint8_t* buffer, uint32_t length, uint32_t* got);
    bool ReadNode(int fd, uint8_t* buffer, uint32_t length, uint32_t* got);

    bool m_lineTimeouts = false;  // which of the two sets governs the I/O
    COMMTIMEOUTS m_line{};
    USB_TIMEOUTS m_node = kInitialNodeTimeouts;
};
