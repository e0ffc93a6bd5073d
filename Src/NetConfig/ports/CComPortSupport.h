// A serial port: opened on its device node, set up from COM_SETTINGS, closed when
// the object is deleted (the line settings it found are put back then).
#pragma once

#include <termios.h>

#include "ports/CPortSupport.h"

class CComPortSupport : public CPortSupport {
public:
    CComPortSupport() = default;
    // Purges both directions, lowers DTR and RTS, restores the line and closes it.
    ~CComPortSupport() override;
    // False when closed, when the line has gone, or while the flow control holds
    // output back (CTS low with RTS/CTS, DSR low with DTR/DSR).
    bool IsReady() override;
    // `param` is a const COM_SETTINGS*. A null one fails without touching anything.
    // Any failed step closes the port again.
    bool Open(const char* path, const void* param) override;
    // Writes the real-time command that clears the printer's buffers; false when closed
    // or when the write fails.
    bool Recover() override;

    // The line's time-outs after Open: 1 ms between bytes, 5 ms per byte plus 500 ms
    // for a read and for a write.
    static constexpr COMMTIMEOUTS kOpenTimeouts{1, 5, 500, 5, 500};

private:
    void CloseLine();

    termios m_savedLine{};
    bool m_haveSavedLine = false;
    bool m_dsrFlow = false;  // DTR/DSR chosen: hold requests while DSR is low
};
