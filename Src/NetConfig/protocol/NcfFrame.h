// The NVCP frame: the 14-byte header, the function codes, request building in the
// library's send buffer, bounded field access and the reply acceptance checks.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ncf {

// Function codes (the four header bytes 6-9 as a big-endian number).
enum : uint32_t {
    FN_NIC_INFO = 0x00000000,
    FN_LOCATION = 0x00000003,
    FN_ADMIN = 0x00000004,
    FN_TCPIP = 0x00000010,
    FN_WIRELESS_TYPE = 0x00000050,
    FN_WIRELESS_A = 0x00000051,
    FN_WEP_KEYS_A = 0x00000052,
    FN_WIRELESS_CAPS = 0x00000060,
    FN_WIFI_STATUS = 0x00000061,
    FN_RADIO_B = 0x00000062,
    FN_WIRELESS_B = 0x00000063,
    FN_SECURITY = 0x00000064,
    FN_PASSPHRASE = 0x00000065,
    FN_LOCK = 0x00000100,
    FN_PRINTER_INFO = 0x02000001,
    FN_IFB_INFO = 0x03000000,  // query: board information; set: printer model name
    FN_IFB_STATUS = 0x03000001,
};

constexpr int kMagicLength = 5;
extern const uint8_t kMagic[kMagicLength];  // "NORVA"

// Big-endian and fixed-field access that never leaves the buffer: reads beyond the end
// give zero, writes beyond the end are dropped.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t length) : m_data(data), m_length(length) {}
    size_t Length() const { return m_length; }
    bool Holds(size_t offset, size_t width) const { return offset <= m_length && width <= m_length - offset; }
    uint8_t U8(size_t offset) const { return offset < m_length ? m_data[offset] : 0; }
    uint16_t Be16(size_t offset) const { return uint16_t(U8(offset) << 8 | U8(offset + 1)); }
    uint32_t Be32(size_t offset) const { return uint32_t(Be16(offset)) << 16 | Be16(offset + 2); }
    // Copies width bytes; the part beyond the buffer is zero.
    void Copy(size_t offset, size_t width, void* out) const;
    // Copies a fixed text field of width bytes and terminates it: out holds width + 1 bytes.
    void Text(size_t offset, size_t width, char* out) const;

private:
    const uint8_t* m_data;
    size_t m_length;
};

class ByteWriter {
public:
    ByteWriter(uint8_t* data, size_t length) : m_data(data), m_length(length) {}
    void U8(size_t offset, uint8_t value)
    {
        if (offset < m_length)
            m_data[offset] = value;
    }
    void Be16(size_t offset, uint16_t value)
    {
        U8(offset, uint8_t(value >> 8));
        U8(offset + 1, uint8_t(value));
    }
    void Be32(size_t offset, uint32_t value)
    {
        Be16(offset, uint16_t(value >> 16));
        Be16(offset + 2, uint16_t(value));
    }
    void Bytes(size_t offset, const void* source, size_t width);

private:
    uint8_t* m_data;
    size_t m_length;
};

// Writes the header of a request ("NORVA", type letter, function code, result word 0,
// data length) into the send buffer and zeroes its data. Returns 14 + dataLength.
int BuildRequest(char type, uint32_t function, uint16_t dataLength);

// The send buffer's data area for filling in request fields.
ByteWriter RequestData(uint16_t dataLength);

// The accepted reply in the receive buffer, bounded by the length received.
ByteReader Reply();
// The reply's data area (from datagram offset 14).
ByteReader ReplyData();

// Type letter sent when addressing by MAC: "Q" becomes "P", "S" becomes "I".
char BroadcastType(char type);
// Expected reply letter for a sent letter; 0 for a letter that no reply can match.
char ReplyType(char sent);

struct AcceptOptions {
    const uint8_t* macFilter = nullptr;  // the device's MAC when addressing by MAC
    int macPosition = -1;                // datagram offset of the MAC in the reply, or -1
    bool overUdp = true;                 // the result-word and MAC checks run only over UDP
    bool trace = true;                   // write the "OK ..." lines
};

// The acceptance checks in their order: length, magic, type letter, function code and,
// over UDP with a MAC filter, result word and MAC. Does not store anything.
bool CheckReply(const uint8_t* reply, size_t length, const uint8_t* request, const AcceptOptions& options);

// Stores the accepted reply's result word as the last result and traces it.
void AcceptResultWord(const uint8_t* reply, bool trace = true);

// Datagram offset from which a set request carries a secret: the length field in front of
// a lock command's password, of the WEP keys or of the passphrase. SIZE_MAX when the
// datagram carries none.
size_t SecretOffset(const uint8_t* datagram, size_t length);

}  // namespace ncf
