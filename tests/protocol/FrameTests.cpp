// Acceptance checks, request building and the hex dump, without a network.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TraceCapture.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"

using namespace ncf;
using testsupport::TraceCapture;

namespace {

// Builds requests and replies in memory and runs them through the acceptance check, the request
// builder, the bounded reader and the trace dump, so no socket is needed. Datagram() lays down the
// 14-byte header, SecretRequest() fills in a length field and a secret behind it, and the two dump
// helpers hand back the text the tracer printed for such a datagram. Trace text is read from a
// TraceCapture that lives for one scope, so output of separate cases does not mix. Request
// building goes through the shared send buffer of State(), which its test fills with junk
// beforehand.
std::vector<uint8_t> Datagram(char type, uint32_t function, uint16_t result, size_t length)
{
    // At least 14 bytes are allocated so that the header writes stay in range; the last resize
    // then cuts to the length asked for. A length of 13 thus gives a header without its final
    // byte. Bytes 12 and 13, the data length, stay zero here.
    std::vector<uint8_t> d(std::max<size_t>(length, 14), 0);
    memcpy(d.data(), "NORVA", 5);
    d[5] = uint8_t(type);
    // The function code is big-endian: 0x100 becomes 00 00 01 00 in bytes 6 to 9. The result word
    // follows in the same order.
    d[6] = uint8_t(function >> 24);
    d[7] = uint8_t(function >> 16);
    d[8] = uint8_t(function >> 8);
    d[9] = uint8_t(function);
    d[10] = uint8_t(result >> 8);
    d[11] = uint8_t(result);
    d.resize(length);
    return d;
}

const uint8_t kMac[6] = {0x00, 0x80, 0x92, 0xAA, 0xBB, 0xCC};

}  // namespace

TEST(ReplyAcceptance, ChecksRunInOrderAndEachDropStopsTheTrace)
{
    const auto request = Datagram('P', 0x10, 0, 14);
    auto withMac = [](std::vector<uint8_t> d) {
        d.resize(std::max<size_t>(d.size(), 21));
        memcpy(d.data() + 15, kMac, 6);
        return d;
    };
    auto magic = withMac(Datagram('p', 0x10, 0, 37));
    magic[1] = 'X';
    auto otherMac = withMac(Datagram('p', 0x10, 0, 37));
    otherMac[20] ^= 1;

    struct Row {
        const char* why;
        std::vector<uint8_t> reply;
        bool accepted;
        const char* lastLine;  // the last "OK" line the trace must end with
    } rows[] = {
        {"13 bytes are too short", Datagram('p', 0x10, 0, 13), false, ""},
        {"another magic", magic, false, "   OK Reply length\n"},
        {"upper-case letter", withMac(Datagram('P', 0x10, 0, 37)), false, "   OK NORVA\n"},
        {"'q' answers no 'P' request", withMac(Datagram('q', 0x10, 0, 37)), false, "   OK NORVA\n"},
        {"another function code", withMac(Datagram('p', 0x11, 0, 37)), false, "   OK Packet Type\n"},
        {"result word 0xFF01 with a MAC filter", withMac(Datagram('p', 0x10, 0xFF01, 37)), false,
         "   OK Function Code\n"},
        {"MAC beyond the reply", Datagram('p', 0x10, 0, 20), false, "   OK Function Code\n"},
        {"another MAC", otherMac, false, "   OK Function Code\n"},
        {"result word 0xFEFF is fine", withMac(Datagram('p', 0x10, 0xFEFF, 37)), true, "   OK MAC address\n"},
        {"a matching reply", withMac(Datagram('p', 0x10, 0, 37)), true, "   OK MAC address\n"},
    };
    for (const Row& row : rows) {
        TraceCapture trace;
        AcceptOptions options;
        options.macFilter = kMac;
        options.macPosition = 15;
        EXPECT_EQ(CheckReply(row.reply.data(), row.reply.size(), request.data(), options), row.accepted) << row.why;
        const std::string& t = trace.text();
        const std::string last = row.lastLine;
        EXPECT_TRUE(t.size() >= last.size() && t.compare(t.size() - last.size(), last.size(), last) == 0)
            << row.why << ": trace was\n"
            << t;
    }
}

// The result word 0xFF01 is refused when a MAC filter is set over UDP, yet passes here without a
// filter and again with one over a port. Position 54 lies far beyond the 14-byte reply, so the
// second case also shows that the MAC is not looked at.
TEST(ReplyAcceptance, ResultWordAndMacAreCheckedOnlyWithAFilterOverUdp)
{
    const auto request = Datagram('Q', 0, 0, 14);
    const auto reply = Datagram('q', 0, 0xFF01, 14);
    AcceptOptions byIp;
    EXPECT_TRUE(CheckReply(reply.data(), reply.size(), request.data(), byIp));
    AcceptOptions overPort;
    overPort.macFilter = kMac;
    overPort.macPosition = 54;
    overPort.overUdp = false;
    EXPECT_TRUE(CheckReply(reply.data(), reply.size(), request.data(), overPort));
}

TEST(ReplyAcceptance, OnlyKnownLettersHaveAReplyLetter)
{
    EXPECT_EQ(ReplyType('C'), 'c');
    EXPECT_EQ(ReplyType('I'), 'i');
    EXPECT_EQ(ReplyType('P'), 'p');
    EXPECT_EQ(ReplyType('Q'), 'q');
    EXPECT_EQ(ReplyType('S'), 's');
    EXPECT_EQ(ReplyType('X'), 0);
    const auto request = Datagram('X', 0, 0, 14);
    const auto reply = Datagram('x', 0, 0, 14);
    EXPECT_FALSE(CheckReply(reply.data(), reply.size(), request.data(), AcceptOptions{}));
    EXPECT_EQ(BroadcastType('Q'), 'P');
    EXPECT_EQ(BroadcastType('S'), 'I');
    EXPECT_EQ(BroadcastType('C'), 'C');
}

TEST(RequestBuilding, HeaderAndZeroedDataInTheSendBuffer)
{
    // The junk covers more than the 270 bytes checked below, so each zero found there was written
    // by BuildRequest().
    memset(State().SendBuffer(), 0xEE, 300);
    const int length = BuildRequest('S', FN_LOCATION, 256);
    ASSERT_EQ(length, 270);
    const uint8_t* b = State().SendBuffer();
    EXPECT_EQ(memcmp(b, "NORVAS", 6), 0);
    // Bytes 6 to 13: the function code 3, a zero result word, and the data length 0x0100, which is
    // 256.
    const uint8_t header[8] = {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(memcmp(b + 6, header, 8), 0);
    for (int i = 14; i < 270; ++i)
        ASSERT_EQ(b[i], 0) << "data byte " << i - 14;
}

TEST(BoundedReader, FieldsBeyondTheBufferAreZero)
{
    // The reader is told of three bytes although five exist, so 0x78 or 0x9A in a result would
    // mean it read past its limit.
    const uint8_t bytes[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteReader r(bytes, 3);
    EXPECT_EQ(r.Be16(0), 0x1234);
    EXPECT_EQ(r.Be16(2), 0x5600);  // byte 3 lies beyond the length given
    EXPECT_EQ(r.Be32(1), 0x34560000u);
    EXPECT_EQ(r.U8(1000), 0);
    // Text() writes the five characters asked for and a terminator, hence six bytes.
    char text[6];
    r.Text(1, 5, text);
    // The explicit length of 5 keeps the zero bytes in the comparison; a string built from the
    // pointer alone would stop at the first one.
    EXPECT_EQ(std::string(text, 5), std::string("\x34\x56\0\0\0", 5));
    EXPECT_EQ(text[5], '\0');
    // Two bytes from offset 2 would need byte 3, which is outside; two bytes from offset 1 end
    // exactly at the limit.
    EXPECT_FALSE(r.Holds(2, 2));
    EXPECT_TRUE(r.Holds(1, 2));
}

TEST(HexDump, LinesOfSixteenWithPrefixAndAClosingNewline)
{
    std::vector<uint8_t> bytes(20);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    {
        TraceCapture trace;
        HexDump(bytes.data(), 20, ">>");
        EXPECT_EQ(trace.text(), ">> 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                                ">> 10 11 12 13\n");
    }
    {
        TraceCapture trace;
        HexDump(bytes.data(), 16, "<<");
        EXPECT_EQ(trace.text(), "<< 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n\n");
    }
}

// A set request carrying `secret` the way its function does: the length field at `lengthAt`
// (one byte, or a big-endian word for the lock command), the secret right after it.
std::vector<uint8_t> SecretRequest(char type, uint32_t function, size_t lengthAt, const std::string& secret)
{
    // Only the lock command has a two-byte length field. With the field at 23 its secret starts at
    // 25, so "pw" makes a datagram of 27 bytes with 13 bytes of data.
    const bool word = function == 0x100;
    const size_t secretAt = lengthAt + (word ? 2 : 1);
    auto d = Datagram(type, function, 0, secretAt + secret.size());
    const size_t dataLength = d.size() - 14;
    d[12] = uint8_t(dataLength >> 8);
    d[13] = uint8_t(dataLength);
    // The filler encodes its own offset, so a dump shows where masking begins: byte 14 prints as
    // AE and byte 22 as B6.
    for (size_t i = 14; i < lengthAt; ++i)
        d[i] = uint8_t(0xA0 + i);  // MAC, sub-command, key mask...: not secret
    if (word)
        d[lengthAt] = uint8_t(secret.size() >> 8);
    // The byte just before the secret is the whole length field in the short form and the low half
    // of the word in the lock command.
    d[secretAt - 1] = uint8_t(secret.size());
    memcpy(d.data() + secretAt, secret.data(), secret.size());
    return d;
}

std::string DumpOf(const std::vector<uint8_t>& datagram)
{
    TraceCapture trace;
    TraceDatagram(datagram.data(), datagram.size(), ">>");
    return trace.text();
}

std::string PortFrameDumpOf(const std::vector<uint8_t>& datagram)
{
    // Bytes 7 and 19 depend on the datagram size, and one byte each is enough here: the 40-byte
    // secret in a lock command gives 65 and 85.
    uint8_t frame[kPortFrameLength] = {0x00, 0x01, 0x0C, 0xD9};
    frame[6] = 0;
    frame[7] = uint8_t(datagram.size());
    frame[19] = uint8_t(kPortFrameLength + datagram.size());
    TraceCapture trace;
    TracePortFrame(frame, datagram.data(), datagram.size(), "*>");
    return trace.text();
}

TEST(HexDump, SecretsOfSetRequestsShowNeitherTheirBytesNorTheirLength)
{
    struct Case {
        const char* what;
        uint32_t function;
        size_t lengthAt;         // datagram offset of the secret's length field
        const char* shownStart;  // the dump up to the mark, header length masked
    } cases[] = {
        {"lock command password", 0x100, 23,
         ">> 4E 4F 52 56 41 53 00 00 01 00 00 00 ** ** AE AF\n>> B0 B1 B2 B3 B4 B5 B6 <hidden>\n\n"},
        {"WEP keys", 0x52, 23,
         ">> 4E 4F 52 56 41 53 00 00 00 52 00 00 ** ** AE AF\n>> B0 B1 B2 B3 B4 B5 B6 <hidden>\n\n"},
        {"passphrase", 0x65, 20, ">> 4E 4F 52 56 41 53 00 00 00 65 00 00 ** ** AE AF\n>> B0 B1 B2 B3 <hidden>\n\n"},
    };
    const std::string shortSecret = "pw", longSecret = "a-much-longer-secret-of-40-bytes-or-so!!";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dump = DumpOf(SecretRequest('S', c.function, c.lengthAt, shortSecret));
        EXPECT_EQ(dump, c.shownStart);
        EXPECT_EQ(DumpOf(SecretRequest('S', c.function, c.lengthAt, longSecret)), dump)
            << "a longer secret leaves the same trace";
        EXPECT_EQ(DumpOf(SecretRequest('S', c.function, c.lengthAt, "")), dump) << "so does an empty one";

        // By MAC the set letter is "I"; the request is masked the same way.
        std::string byMac = DumpOf(SecretRequest('I', c.function, c.lengthAt, longSecret));
        EXPECT_EQ(byMac.substr(18, 2), "49");
        EXPECT_EQ(byMac.replace(18, 2, "53"), dump);

        // The port frame in front of it gives no length away either.
        const std::string frame = PortFrameDumpOf(SecretRequest('S', c.function, c.lengthAt, shortSecret));
        EXPECT_EQ(frame, "*> 00 01 0C D9 00 00 ** ** 00 00 00 00 00 00 00 00\n*> 00 00 ** **\n");
        EXPECT_EQ(PortFrameDumpOf(SecretRequest('S', c.function, c.lengthAt, longSecret)), frame);
    }

    // Queries of these functions and set requests of others carry no secret: dumped whole.
    auto query = SecretRequest('Q', 0x65, 20, shortSecret);
    EXPECT_NE(DumpOf(query).find(" 02 70 77\n"), std::string::npos) << DumpOf(query);
    auto location = SecretRequest('S', 0x03, 20, shortSecret);
    EXPECT_NE(DumpOf(location).find(" 00 09 AE AF"), std::string::npos) << DumpOf(location);
    EXPECT_NE(PortFrameDumpOf(location).find(" 00 17 "), std::string::npos) << PortFrameDumpOf(location);
}
