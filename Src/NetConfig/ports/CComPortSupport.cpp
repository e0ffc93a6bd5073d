#include "ports/CComPortSupport.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "ports/PortNode.h"
#include "ports/SerialLineSettings.h"
#include "ports/SerialSpeed.h"

namespace {

// DLE DC4 8 1 3 20 1 6 2 8: the real-time command that clears the printer's buffers.
constexpr uint8_t kClearBuffers[10] = {0x10, 0x14, 0x08, 0x01, 0x03, 0x14, 0x01, 0x06, 0x02, 0x08};

void SetModemLines(int fd, unsigned long request)
{
    int lines = TIOCM_DTR | TIOCM_RTS;
    (void)ioctl(fd, request, &lines);  // a line without modem control (a pseudo-terminal) has none
}

}  // namespace

CComPortSupport::~CComPortSupport() { CloseLine(); }

bool CComPortSupport::Open(const char* path, const void* param)
{
    const auto* settings = static_cast<const COM_SETTINGS*>(param);
    if (!settings)
        return false;
    // Comes after the null check, so a call without settings leaves an already open port as it
    // was.
    CloseLine();
    const int fd = ports::OpenNodeExclusive(path);
    if (fd < 0)
        return false;
    // Must be set before any step that can fail: CloseLine does nothing while the port counts as
    // closed, and the descriptor would leak.
    m_hPort = fd;
    ResetTimeouts();

    auto fail = [this] {
        CloseLine();
        return false;
    };
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        return fail();  // not a serial line
    // Saved before the composed settings go into the same structure; if tcgetattr failed,
    // CloseLine has nothing to restore.
    m_savedLine = line;
    m_haveSavedLine = true;
    if (tcflush(fd, TCIOFLUSH) != 0)
        return fail();
    SetModemLines(fd, TIOCMBIS);
    // The kernel's line buffers have a fixed size; there is no queue size to set.

    uint32_t arbitraryBaud = 0;
    if (!ports::ComposeLineSettings(*settings, line, &arbitraryBaud))
        return fail();
    if (tcsetattr(fd, TCSANOW, &line) != 0)
        return fail();
    if (arbitraryBaud && !ports::SetArbitrarySpeed(fd, arbitraryBaud))
        return fail();
    // IsReady reads RTS/CTS from the line's own CRTSCTS flag, but DTR/DSR only from this member.
    m_dsrFlow = settings->nFlowIndex == ports::kFlowDsr;
    if (!SetCommTimeouts(kOpenTimeouts))
        return fail();
    return true;
}

void CComPortSupport::CloseLine()
{
    if (!IsOpen())
        return;
    const int fd = int(m_hPort);
    (void)tcflush(fd, TCIOFLUSH);
    // The modem lines can only be lowered while the descriptor is still open.
    SetModemLines(fd, TIOCMBIC);
    ports::CloseNode(fd, m_haveSavedLine ? &m_savedLine : nullptr);
    // Marks the port closed, so a second call, such as the destructor's after a failed Open,
    // returns at once.
    m_hPort = INVALID_PORT_HANDLE;
    m_haveSavedLine = false;
    m_dsrFlow = false;
}

bool CComPortSupport::IsReady()
{
    if (!IsOpen())
        return false;
    const int fd = int(m_hPort);
    termios line{};
    if (tcgetattr(fd, &line) != 0)
        return false;
    int lines = 0;
    if (ioctl(fd, TIOCMGET, &lines) != 0)
        return true;  // no modem lines to wait for
    if ((line.c_cflag & CRTSCTS) && !(lines & TIOCM_CTS))
        return false;
    if (m_dsrFlow && !(lines & TIOCM_DSR))
        return false;
    return true;
}

bool CComPortSupport::Recover()
{
    if (!IsOpen())
        return false;
    uint32_t put = 0;
    return WritePort(kClearBuffers, sizeof kClearBuffers, &put);
}
