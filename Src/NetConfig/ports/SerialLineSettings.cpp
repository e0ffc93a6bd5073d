#include "ports/SerialLineSettings.h"

namespace ports {
namespace {

// termios constants for the table's rates; 14400 has none.
speed_t SpeedConstant(uint32_t baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B0;
    }
}

}  // namespace

bool ComposeLineSettings(const COM_SETTINGS& settings, termios& line, uint32_t* arbitraryBaud)
{
    constexpr int kRates = int(sizeof kBaudRates / sizeof kBaudRates[0]);
    if (settings.nBaudIndex < 0 || settings.nBaudIndex >= kRates)
        return false;
    if (settings.nParityIndex < 0 || settings.nParityIndex > 4)
        return false;
    if (settings.nFlowIndex < 0 || settings.nFlowIndex > 3)
        return false;

    // Bytes pass unchanged: no break, CR/NL or case mapping, no stripping to 7 bits,
    // no marking of parity errors in the data.
    line.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | IGNPAR | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IXON |
                              IXOFF | IXANY | IMAXBEL);
    line.c_iflag |= INPCK;             // parity checking on (no effect while parity is none)
    line.c_oflag &= ~tcflag_t(OPOST);  // nothing is added to what we write
    // No echo, no line editing, no signals from control characters.
    line.c_lflag &= ~tcflag_t(ECHO | ECHOE | ECHOK | ECHONL | ICANON | ISIG | IEXTEN);
    line.c_cflag &= ~tcflag_t(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL;  // 8 data bits, one stop bit; DCD does not gate the line
    // Reads never block in the driver; the port's time-outs are polls with deadlines.
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 0;
    line.c_cc[VSTART] = 0x11;
    line.c_cc[VSTOP] = 0x13;

    switch (settings.nParityIndex) {
    case 1: line.c_cflag |= PARENB | PARODD; break;
    case 2: line.c_cflag |= PARENB; break;
    case 3: line.c_cflag |= PARENB | CMSPAR | PARODD; break;  // mark
    case 4: line.c_cflag |= PARENB | CMSPAR; break;           // space
    default: break;
    }

    switch (settings.nFlowIndex) {
    case 1: line.c_cflag |= CRTSCTS; break;
    case 3: line.c_iflag |= IXON | IXOFF; break;
    // DTR/DSR has no termios flag: the port holds its requests while DSR is low
    // (CComPortSupport::IsReady) and keeps DTR raised.
    default: break;
    }

    const uint32_t baud = kBaudRates[settings.nBaudIndex];
    const speed_t constant = SpeedConstant(baud);
    *arbitraryBaud = constant == B0 ? baud : 0;
    const speed_t set = constant == B0 ? B9600 : constant;
    cfsetospeed(&line, set);
    cfsetispeed(&line, set);
    return true;
}

}  // namespace ports
