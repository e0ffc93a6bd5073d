// Raw NVCP requests for the simulator's own tests, built byte by byte from the protocol
// tables so the library plays no part.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "DeviceSim/SimDevice.h"
#include "DeviceSim/SimWire.h"

namespace simtest {

using sim::Bytes;

// Requests are assembled here as plain byte vectors and replies are read back by offset. Datagram
// puts the 14-byte header before any data, and LockCommand and TcpIpSet build their data blocks
// and pass them through it. Ask hands the result to a device, and ResultOf, Be16, Be32 and TextAt
// pick the answer apart. Multi-byte numbers are big-endian throughout.
constexpr uint32_t kNicInfo = 0x00000000;
constexpr uint32_t kLocation = 0x00000003;
constexpr uint32_t kTcpIp = 0x00000010;
constexpr uint32_t kSetA = 0x00000051;
constexpr uint32_t kWepKeys = 0x00000052;
constexpr uint32_t kLinkStatus = 0x00000061;
constexpr uint32_t kSetBRadio = 0x00000062;
constexpr uint32_t kSecurity = 0x00000064;
constexpr uint32_t kPassphrase = 0x00000065;
constexpr uint32_t kLock = 0x00000100;
constexpr uint32_t kPrinterInfo = 0x02000001;
constexpr uint32_t kBoardInfo = 0x03000000;
constexpr uint32_t kBoardStatus = 0x03000001;

constexpr uint8_t kUnlock = 0xF0, kLockOnly = 0x00, kLockAndReset = 0x01, kFactoryDefault = 0xFE;

inline Bytes Datagram(char type, uint32_t function, const Bytes& data = {})
{
    Bytes d = {'N',
               'O',
               'R',
               'V',
               'A',
               uint8_t(type),
               uint8_t(function >> 24),
               uint8_t(function >> 16),
               uint8_t(function >> 8),
               uint8_t(function),
               0,
               0,
               uint8_t(data.size() >> 8),
               uint8_t(data.size())};
    d.insert(d.end(), data.begin(), data.end());
    return d;
}

inline Bytes Mac(const uint8_t mac[6]) { return Bytes(mac, mac + 6); }

inline Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lock command: MAC, sub-command, 0, parameter, password length (2), password.
inline Bytes LockCommand(const uint8_t mac[6], uint8_t sub, uint8_t parameter, const std::string& password,
                         char type = 'S')
{
    Bytes data = Cat(Mac(mac), {sub, 0, parameter, uint8_t(password.size() >> 8), uint8_t(password.size())});
    data.insert(data.end(), password.begin(), password.end());
    return Datagram(type, kLock, data);
}

inline Bytes Unlock(const uint8_t mac[6], const std::string& password)
{
    return LockCommand(mac, kUnlock, 25, password);
}

// TCP/IP set: 01, MAC, method (2), address, mask, gateway (host-order numbers).
inline Bytes TcpIpSet(const uint8_t mac[6], uint32_t address, uint32_t mask, uint32_t gateway)
{
    sim::Writer w(21);
    w.Put8(0, 0x01);
    w.PutBytes(1, mac, 6);
    w.Put16(7, 0x0004);
    w.Put32(9, address);
    w.Put32(13, mask);
    w.Put32(17, gateway);
    return Datagram('S', kTcpIp, w.bytes());
}

// The one datagram the device answers with; empty when it does not answer.
inline Bytes Ask(sim::SimDevice& device, const Bytes& request)
{
    const auto out = device.Handle(request.data(), request.size());
    // Foreign and flood datagrams come before the reply, so the last one is taken.
    return out.empty() ? Bytes{} : out.back().datagram;
}

// at() throws on an empty reply, so a device that stays silent fails the test instead of reading
// as result 0.
inline uint16_t ResultOf(const Bytes& reply) { return uint16_t(reply.at(10) << 8 | reply.at(11)); }
inline uint32_t Be32(const Bytes& b, size_t at)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
    // overflow when shifted by 24.
    return uint32_t(b.at(at)) << 24 | uint32_t(b.at(at + 1)) << 16 | uint32_t(b.at(at + 2)) << 8 | b.at(at + 3);
}
inline uint16_t Be16(const Bytes& b, size_t at) { return uint16_t(b.at(at) << 8 | b.at(at + 1)); }
inline std::string TextAt(const Bytes& b, size_t at)
{
    const char* text = reinterpret_cast<const char*>(&b.at(at));
    // The search for the zero stops at the end of the datagram, so unterminated text is not read
    // past it.
    return std::string(text, strnlen(text, b.size() - at));
}

}  // namespace simtest
