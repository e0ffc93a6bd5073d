#include "ports/CUSBPortSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/UnicodeText.h"
#include "ports/PortNode.h"

namespace {

// The UTF-16 units of a port-handler answer: `returned` bytes of `buffer`, never more
// than it holds.
std::u16string Units(const std::vector<uint8_t>& buffer, uint32_t returned)
{
    // The answer is counted in bytes and the string in 16-bit units, so an odd last byte is
    // dropped: 7 returned bytes give 3 units.
    const size_t bytes = std::min<size_t>(returned, buffer.size());
    std::u16string units(bytes / 2, u'\0');
    memcpy(units.data(), buffer.data(), units.size() * 2);
    return units;
}

// Asks a variable-size answer: first for its size (which must come as
// PH_BUFFER_TOO_SMALL), then into a buffer of that size (which must give PH_OK).
bool AskSized(CPHFunc& ph, PH_HANDLE handle, uint32_t code, const void* in, uint32_t inSize, std::u16string& answer)
{
    uint32_t needed = 0;
    if (ph.Ioctl(handle, code, in, inSize, nullptr, 0, &needed) != PH_BUFFER_TOO_SMALL || needed == 0)
        return false;
    std::vector<uint8_t> buffer(needed);
    uint32_t returned = 0;
    if (ph.Ioctl(handle, code, in, inSize, buffer.data(), needed, &returned) != PH_OK)
        return false;
    answer = Units(buffer, returned);
    return true;
}

}  // namespace

CUSBPortSupport::CUSBPortSupport(CPHFunc* phFunc) : m_pPHFunc(phFunc) {}

CUSBPortSupport::~CUSBPortSupport() { ClosePort(); }

bool CUSBPortSupport::OpenNode(const char* path)
{
    const int fd = ports::OpenNodeExclusive(path);
    if (fd < 0)
        return false;
    m_hPort = fd;
    ResetTimeouts();
    termios line{};
    // tcgetattr succeeds only on a terminal; a plain printer node skips this block, and ClosePort
    // then has no line settings to put back.
    if (tcgetattr(fd, &line) == 0) {
        // A USB serial adapter or a pseudo-terminal: bytes must pass unchanged.
        m_savedLine = line;
        m_haveSavedLine = true;
        cfmakeraw(&line);
        // CLOCAL ignores the modem control lines and CREAD enables the receiver. With VMIN and
        // VTIME both 0, a read returns at once with whatever has arrived, even nothing.
        line.c_cflag |= CLOCAL | CREAD;
        line.c_cc[VMIN] = 0;
        line.c_cc[VTIME] = 0;
        (void)tcsetattr(fd, TCSANOW, &line);
    }
    return true;
}

bool CUSBPortSupport::Open(const char* path, const void*)
{
    ClosePort();
    if (!path)
        return false;
    if (!OpenNode(path) && m_pPHFunc) {
        m_bPortHandler = OpenThroughPortHandler(path);
        if (m_bPortHandler) {
            // Without the lock the port is given up and Open returns false. The mode request is
            // less strict: its status is dropped and the port stays open.
            if (m_pPHFunc->Lock(PortHandlerHandle(), 0) != PH_OK) {
                ClosePort();
            } else {
                const uint32_t mode = PH_MODE_VALUE;
                uint32_t returned = 0;
                (void)m_pPHFunc->Ioctl(PortHandlerHandle(), PH_IOCTL_SET_MODE, &mode, sizeof mode, nullptr, 0,
                                       &returned);
            }
        }
    }
    return IsOpen();
}

bool CUSBPortSupport::OpenThroughPortHandler(const char* path)
{
    if (UsesPortHandler() || !m_pPHFunc || !path)
        return false;
    CPHFunc& ph = *m_pPHFunc;
    PH_HANDLE enumeration = nullptr;
    if (ph.Open(PH_ENUMERATION_NAME, &enumeration) != PH_OK)
        return false;

    std::u16string names;
    if (AskSized(ph, enumeration, PH_IOCTL_LIST_PORTS, nullptr, 0, names)) {
        // Zero-terminated names one after the other, ended by an empty one or the end.
        size_t at = 0;
        // For the units A 0 B 0 0 the passes take "A" at 0 and "B" at 2, then stop at the empty
        // name at 4. A last name without a terminator ends at names.size(), which puts `at` past
        // the end.
        while (at < names.size() && names[at] != u'\0') {
            const size_t end = std::min(names.find(u'\0', at), names.size());
            const std::u16string portName = PH_ENUMERATION_NAME + names.substr(at, end - at) + u"/";
            at = end + 1;
            if (portName.size() >= kMaxPortName)
                continue;
            PH_HANDLE port = nullptr;
            if (ph.Open(portName.c_str(), &port) != PH_OK)
                continue;
            // A match leaves the loop before the Close below, because its handle now belongs to
            // this object until ClosePort.
            if (MatchPortName(port, path)) {
                m_hPort = reinterpret_cast<PORT_HANDLE>(port);
                m_bPortHandler = true;
                break;
            }
            ph.Close(port);
        }
    }
    ph.Close(enumeration);
    return IsOpen();
}

bool CUSBPortSupport::MatchPortName(PH_HANDLE handle, const char* path)
{
    if (!m_pPHFunc || !path)
        return false;
    // sizeof includes the terminator: 24 / 2 - 1 is 11 characters, sent as 22 bytes.
    constexpr uint32_t kPropertyBytes = (sizeof PH_PORT_NAME_PROPERTY / sizeof(char16_t) - 1) * 2;  // 22
    std::u16string value;
    if (!AskSized(*m_pPHFunc, handle, PH_IOCTL_PORT_PROPERTY, PH_PORT_NAME_PROPERTY, kPropertyBytes, value))
        return false;
    value.resize(std::min(value.find(u'\0'), value.size()));
    return kestrone::EqualIgnoringCase(value, kestrone::Utf16FromUtf8(path));
}

PH_STATUS CUSBPortSupport::Transact(const void* send, uint32_t sendLength, uint32_t* sent, uint32_t timeoutMs,
                                    void* receive, uint32_t receiveSize, uint32_t* received)
{
    if (!m_bPortHandler || !m_pPHFunc)
        return PH_NOT_LOADED;
    return m_pPHFunc->SendReceive(PortHandlerHandle(), send, sendLength, sent, PH_EXCHANGE_OPTIONS, timeoutMs, receive,
                                  receiveSize, received);
}

void CUSBPortSupport::ClosePort()
{
    // The kind of handle must be read before the resets below, which also run for a closed port,
    // so calling this twice releases nothing twice.
    if (IsOpen()) {
        if (m_bPortHandler) {
            m_pPHFunc->Unlock(PortHandlerHandle());
            m_pPHFunc->Close(PortHandlerHandle());
        } else {
            ports::CloseNode(int(m_hPort), m_haveSavedLine ? &m_savedLine : nullptr);
        }
    }
    m_bPortHandler = false;
    m_haveSavedLine = false;
    m_hPort = INVALID_PORT_HANDLE;
}
