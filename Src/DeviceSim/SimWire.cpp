#include "DeviceSim/SimWire.h"

#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstring>

namespace sim {

// Ends at the first zero byte or after field bytes; the end of the received data reads as zero and
// so ends the text too.
std::string Request::DText(size_t at, size_t field) const
{
    std::string text;
    for (size_t i = 0; i < field; ++i) {
        const uint8_t c = D8(at + i);
        if (c == 0)
            break;
        text += char(c);
    }
    return text;
}

// The result has n bytes however few arrived; the missing ones are 0.
Bytes Request::DBytes(size_t at, size_t n) const
{
    Bytes out(n, 0);
    for (size_t i = 0; i < n; ++i)
        out[i] = D8(at + i);
    return out;
}

Request ParseRequest(const uint8_t* datagram, size_t length)
{
    Request r;
    // The length test comes first so that neither memcmp nor the header reads below pass the end
    // of the datagram.
    if (length < kNvcpHeader || memcmp(datagram, "NORVA", 5) != 0)
        return r;
    r.valid = true;
    r.type = char(datagram[5]);
    r.function = uint32_t(datagram[6]) << 24 | uint32_t(datagram[7]) << 16 | uint32_t(datagram[8]) << 8 | datagram[9];
    r.result = uint16_t(datagram[10] << 8 | datagram[11]);
    // The sender's claim, kept apart from dataAvailable, which counts the bytes that arrived and
    // bounds the D readers.
    r.dataLength = uint16_t(datagram[12] << 8 | datagram[13]);
    r.data = datagram + kNvcpHeader;
    r.dataAvailable = length - kNvcpHeader;
    return r;
}

Bytes BuildReply(char letter, uint32_t function, uint16_t result, const Bytes& data)
{
    Writer w(kNvcpHeader);
    w.PutBytes(0, reinterpret_cast<const uint8_t*>("NORVA"), 5);
    w.Put8(5, uint8_t(letter));
    w.Put32(6, function);
    w.Put16(10, result);
    // The length field has 16 bits, so data must not exceed 65535 bytes.
    w.Put16(12, uint16_t(data.size()));
    w.PutBytes(kNvcpHeader, data.data(), data.size());
    return w.bytes();
}

std::string Hex(const uint8_t* data, size_t length)
{
    std::string out;
    char cell[3];
    for (size_t i = 0; i < length; ++i) {
        snprintf(cell, sizeof cell, "%02X", data[i]);
        out += cell;
    }
    return out;
}

std::string Hex(const Bytes& data) { return Hex(data.data(), data.size()); }

bool ParseHex(const std::string& text, Bytes& out)
{
    out.clear();
    // The first digit of an open pair, or -1 between pairs: in "0A" it becomes 0, then the A
    // completes byte 0x0A.
    int high = -1;
    for (const char c : text) {
        if (c == ' ' || c == ':')
            continue;
        if (!isxdigit(static_cast<unsigned char>(c)))
            return false;
        const int nibble = isdigit(static_cast<unsigned char>(c)) ? c - '0' : (tolower(c) - 'a' + 10);
        if (high < 0) {
            high = nibble;
        } else {
            out.push_back(uint8_t(high << 4 | nibble));
            high = -1;
        }
    }
    // An odd number of digits fails, with the whole pairs already in out; empty text succeeds with
    // no bytes.
    return high < 0;
}

bool ParseIpv4(const std::string& dotted, uint32_t& address)
{
    in_addr a{};
    if (inet_pton(AF_INET, dotted.c_str(), &a) != 1)
        return false;
    address = ntohl(a.s_addr);
    return true;
}

std::string Ipv4Text(uint32_t address)
{
    in_addr a{};
    a.s_addr = htonl(address);
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

bool ParseMac(const std::string& text, uint8_t mac[6])
{
    unsigned v[6];
    if (sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6 &&
        sscanf(text.c_str(), "%2x%2x%2x%2x%2x%2x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = uint8_t(v[i]);
    return true;
}

std::string MacText(const uint8_t mac[6])
{
    char out[18];
    snprintf(out, sizeof out, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return out;
}

}  // namespace sim
