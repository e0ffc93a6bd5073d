#include "protocol/NcfFrame.h"

#include <algorithm>
#include <cstring>

#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"

namespace ncf {

const uint8_t kMagic[kMagicLength] = {'N', 'O', 'R', 'V', 'A'};

void ByteReader::Copy(size_t offset, size_t width, void* out) const
{
    auto* target = static_cast<uint8_t*>(out);
    // Bytes past the end read as zero: a 4-byte field at offset 12 of a 14-byte reply gives two
    // received bytes and two zeros.
    memset(target, 0, width);
    if (offset >= m_length)
        return;
    memcpy(target, m_data + offset, std::min(width, m_length - offset));
}

void ByteReader::Text(size_t offset, size_t width, char* out) const
{
    Copy(offset, width, out);
    // The caller's buffer needs width + 1 bytes.
    out[width] = '\0';
}

void ByteWriter::Bytes(size_t offset, const void* source, size_t width)
{
    if (offset >= m_length)
        return;
    memcpy(m_data + offset, source, std::min(width, m_length - offset));
}

int BuildRequest(char type, uint32_t function, uint16_t dataLength)
{
    uint8_t* buffer = State().SendBuffer();
    const size_t total = std::min<size_t>(size_t(kHeaderLength) + dataLength, kReceiveSize);
    // The buffer is reused, so without this, data bytes the caller leaves unset would carry parts
    // of an earlier request.
    memset(buffer, 0, total);
    ByteWriter header(buffer, kHeaderLength);
    header.Bytes(0, kMagic, kMagicLength);
    header.U8(5, uint8_t(type));
    header.Be32(6, function);
    header.Be16(10, 0);
    header.Be16(12, dataLength);
    return int(total);
}

ByteWriter RequestData(uint16_t dataLength)
{
    return ByteWriter(State().SendBuffer() + kHeaderLength, std::min<size_t>(dataLength, kReceiveSize - kHeaderLength));
}

ByteReader Reply()
{
    LibraryState& s = State();
    return ByteReader(s.ReceiveBuffer(), size_t(std::max(0, s.receivedLength)));
}

ByteReader ReplyData()
{
    LibraryState& s = State();
    // A reply shorter than the header gives an empty view instead of a negative length.
    const int dataLength = std::max(0, s.receivedLength - kHeaderLength);
    return ByteReader(s.ReceiveBuffer() + kHeaderLength, size_t(dataLength));
}

char BroadcastType(char type)
{
    switch (type) {
    case 'Q': return 'P';
    case 'S': return 'I';
    default: return type;
    }
}

char ReplyType(char sent)
{
    switch (sent) {
    case 'C':
    case 'I':
    case 'P':
    case 'Q':
    case 'S': return char(sent - 'A' + 'a');
    default: return 0;
    }
}

bool CheckReply(const uint8_t* reply, size_t length, const uint8_t* request, const AcceptOptions& options)
{
    auto ok = [&](const char* line) {
        if (options.trace)
            Trace("%s", line);
    };
    if (length < size_t(kHeaderLength))
        return false;
    ok("   OK Reply length\n");
    if (memcmp(reply, kMagic, kMagicLength) != 0)
        return false;
    ok("   OK NORVA\n");
    const char expected = ReplyType(char(request[5]));
    if (expected == 0 || reply[5] != uint8_t(expected))
        return false;
    ok("   OK Packet Type\n");
    if (memcmp(reply + 6, request + 6, 4) != 0)
        return false;
    ok("   OK Function Code\n");
    if (options.overUdp && options.macFilter) {
        // With a MAC filter over UDP, a result of FF00 or above makes the reply unacceptable.
        // Without one it passes, and the caller finds the code in lastResult.
        const uint16_t result = uint16_t(reply[10] << 8 | reply[11]);
        if (result >= 0xFF00)
            return false;
        // A negative position means the MAC address is not compared.
        if (options.macPosition >= 0) {
            const size_t at = size_t(options.macPosition);
            if (length < at + 6 || memcmp(reply + at, options.macFilter, 6) != 0)
                return false;
            ok("   OK MAC address\n");
        }
    }
    return true;
}

void AcceptResultWord(const uint8_t* reply, bool trace)
{
    // Reads without a length check, so the reply must have passed CheckReply first.
    State().lastResult = uint16_t(reply[10] << 8 | reply[11]);
    if (trace)
        Trace("   wResult=%04X\n\n", State().lastResult);
}

// SIZE_MAX means no secret. Otherwise the offset is where the secret's length field starts, and it
// can lie past the end of a short datagram, so compare it with the length before use.
size_t SecretOffset(const uint8_t* datagram, size_t length)
{
    if (length < size_t(kHeaderLength) || memcmp(datagram, kMagic, kMagicLength) != 0)
        return SIZE_MAX;
    if (datagram[5] != 'S' && datagram[5] != 'I')
        return SIZE_MAX;
    switch (ByteReader(datagram, length).Be32(6)) {
    case FN_LOCK: return kHeaderLength + 9;        // password length word, then the password
    case FN_WEP_KEYS_A: return kHeaderLength + 9;  // key length, then the keys
    case FN_PASSPHRASE: return kHeaderLength + 6;  // passphrase length, then the passphrase
    default: return SIZE_MAX;
    }
}

}  // namespace ncf
