// Acceptance checks, request building and the hex dump, without a network.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "NcfFrame.h"
#include "NcfState.h"
#include "NcfTrace.h"
#include "TraceCapture.h"

using namespace ncf;
using testsupport::TraceCapture;

namespace {

std::vector<uint8_t> Datagram(char type, uint32_t function, uint16_t result, size_t length)
{
    std::vector<uint8_t> d(std::max<size_t>(length, 14), 0);
    memcpy(d.data(), "NORVA", 5);
    d[5] = uint8_t(type);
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
            << row.why << ": trace was\n" << t;
    }
}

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
    memset(State().SendBuffer(), 0xEE, 300);
    const int length = BuildRequest('S', FN_LOCATION, 256);
    ASSERT_EQ(length, 270);
    const uint8_t* b = State().SendBuffer();
    EXPECT_EQ(memcmp(b, "NORVAS", 6), 0);
    const uint8_t header[8] = {0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(memcmp(b + 6, header, 8), 0);
    for (int i = 14; i < 270; ++i)
        ASSERT_EQ(b[i], 0) << "data byte " << i - 14;
}

TEST(BoundedReader, FieldsBeyondTheBufferAreZero)
{
    const uint8_t bytes[5] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    ByteReader r(bytes, 3);
    EXPECT_EQ(r.Be16(0), 0x1234);
    EXPECT_EQ(r.Be16(2), 0x5600);  // byte 3 lies beyond the length given
    EXPECT_EQ(r.Be32(1), 0x34560000u);
    EXPECT_EQ(r.U8(1000), 0);
    char text[6];
    r.Text(1, 5, text);
    EXPECT_EQ(std::string(text, 5), std::string("\x34\x56\0\0\0", 5));
    EXPECT_EQ(text[5], '\0');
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
        EXPECT_EQ(trace.text(),
                  ">> 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n"
                  ">> 10 11 12 13\n");
    }
    {
        TraceCapture trace;
        HexDump(bytes.data(), 16, "<<");
        EXPECT_EQ(trace.text(), "<< 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F\n\n");
    }
}

TEST(HexDump, PasswordBytesOfALockCommandAreMasked)
{
    // Lock command: "S", function 0x100, data: MAC, sub-command, 0, parameter, length 2, "pw".
    auto lock = Datagram('S', 0x100, 0, 27);
    lock[23] = 0;
    lock[24] = 2;
    lock[25] = 'p';
    lock[26] = 'w';
    TraceCapture trace;
    TraceDatagram(lock.data(), lock.size(), ">>");
    EXPECT_NE(trace.text().find(" 00 02 ** **\n"), std::string::npos) << trace.text();
    EXPECT_EQ(trace.text().find(" 70 77"), std::string::npos);

    auto other = Datagram('S', 0x10, 0, 27);
    other[25] = 0x70;
    trace.Clear();
    TraceDatagram(other.data(), other.size(), ">>");
    EXPECT_NE(trace.text().find(" 70 00\n"), std::string::npos) << trace.text();
}
