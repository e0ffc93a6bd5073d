// The simulator's own byte encoding of NVCP datagrams, written from the protocol tables
// independently of the library, so a fault on one side cannot hide in the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kNvcpUdpPort = 3289;
constexpr size_t kNvcpHeader = 14;

// Growable big-endian writer.
class Writer {
public:
    explicit Writer(size_t size = 0) : m_bytes(size, 0) {}
    void Put8(size_t at, uint8_t v)
    {
        Grow(at + 1);
        m_bytes[at] = v;
    }
    void Put16(size_t at, uint16_t v)
    {
        Put8(at, uint8_t(v >> 8));
        Put8(at + 1, uint8_t(v));
    }
    void Put32(size_t at, uint32_t v)
    {
        Put16(at, uint16_t(v >> 16));
        Put16(at + 2, uint16_t(v));
    }
    void PutBytes(size_t at, const uint8_t* data, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            Put8(at + i, data[i]);
    }
    void PutBytes(size_t at, const Bytes& data) { PutBytes(at, data.data(), data.size()); }
    void PutText(size_t at, const std::string& text, size_t field)  // zero-padded fixed field
    {
        Grow(at + field);
        for (size_t i = 0; i < field; ++i)
            m_bytes[at + i] = i < text.size() ? uint8_t(text[i]) : 0;
    }
    void Grow(size_t size)
    {
        if (m_bytes.size() < size)
            m_bytes.resize(size, 0);
    }
    Bytes& bytes() { return m_bytes; }

private:
    Bytes m_bytes;
};

// Parsed NVCP request header; valid is false when it is not an NVCP datagram.
struct Request {
    bool valid = false;
    char type = 0;
    uint32_t function = 0;
    uint16_t result = 0;
    uint16_t dataLength = 0;
    const uint8_t* data = nullptr;  // data area (may be shorter than dataLength says)
    size_t dataAvailable = 0;

    uint8_t D8(size_t i) const { return i < dataAvailable ? data[i] : 0; }
    uint16_t D16(size_t i) const { return uint16_t(D8(i) << 8 | D8(i + 1)); }
    uint32_t D32(size_t i) const { return uint32_t(D16(i)) << 16 | D16(i + 2); }
    std::string DText(size_t at, size_t field) const;
    Bytes DBytes(size_t at, size_t n) const;
    // True when the data area holds at least n bytes.
    bool Has(size_t n) const { return dataAvailable >= n; }
};

Request ParseRequest(const uint8_t* datagram, size_t length);

// A reply datagram: header with the reply letter, function code and result word, then data.
Bytes BuildReply(char letter, uint32_t function, uint16_t result, const Bytes& data);

std::string Hex(const uint8_t* data, size_t length);
std::string Hex(const Bytes& data);
bool ParseHex(const std::string& text, Bytes& out);  // pairs of hex digits, blanks allowed

// IPv4 addresses as numbers in host order (so Writer::Put32 puts them in network order).
bool ParseIpv4(const std::string& dotted, uint32_t& address);
std::string Ipv4Text(uint32_t address);

bool ParseMac(const std::string& text, uint8_t mac[6]);
std::string MacText(const uint8_t mac[6]);

}  // namespace sim
