// What the search socket takes from a datagram, and the kind of information a device
// is asked for.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceSim/SimWire.h"
#include "discovery/SearchFunc.h"
#include "discovery/SearchReply.h"

namespace {

// A discovery answer in the NIC information layout, built with the simulator's encoder.
sim::Bytes Answer(uint16_t result, size_t length = 76, char letter = 'p', uint32_t function = 0)
{
    // Offsets here count from the start of the data block. BuildReply puts a header in front, 14
    // bytes going by the 57-byte cut below, so the MAC at offset 40 lies at byte 54 of the
    // datagram.
    sim::Writer data(62);
    data.PutText(0, "QL-N300", 32);
    data.Put16(36, 0x0102);
    data.Put16(38, 0x0215);
    const uint8_t mac[6] = {0x00, 0x80, 0x92, 0xAB, 0xCD, 0xEF};
    data.PutBytes(40, mac, 6);
    data.Put8(54, 0x36);         // software level
    data.Put8(55, 2);            // wireless kind
    data.Put32(58, 0x00000006);  // capabilities
    sim::Bytes d = sim::BuildReply(letter, function, result, data.bytes());
    // 76 bytes are the header plus the 62 data bytes, so the default length keeps the whole
    // answer, while a smaller one drops the tail as a short datagram would.
    d.resize(length);
    return d;
}

TEST(SearchReply, OnlyDiscoveryAnswersAreTaken)
{
    // The function code fills bytes 6 to 9, highest byte first: 0x03000000 sets byte 6, 0x00010000
    // byte 7, 0x00000100 byte 8 and 0x00000001 byte 9. Of these only byte 7 may be non-zero in an
    // answer that is taken.
    struct Row {
        const char* why;
        sim::Bytes datagram;
        bool taken;
    } rows[] = {
        {"a p answer with function code 0", Answer(0xE000), true},
        {"byte 7 of the function code is not examined", Answer(0, 76, 'p', 0x00010000), true},
        {"a q answer belongs to a unicast query", Answer(0, 76, 'q'), false},
        {"an upper-case P is a request", Answer(0, 76, 'P'), false},
        {"board information answers are no discovery answers", Answer(0, 76, 'p', 0x03000000), false},
        {"byte 9 non-zero", Answer(0, 76, 'p', 0x00000001), false},
        {"byte 8 non-zero", Answer(0, 76, 'p', 0x00000100), false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(IsDiscoveryAnswer(r.datagram.data(), r.datagram.size()), r.taken) << r.why;
}

TEST(SearchReply, FieldsComeFromTheNicLayoutAndAreZeroBeyondAShortAnswer)
{
    const uint8_t mac[6] = {0x00, 0x80, 0x92, 0xAB, 0xCD, 0xEF};
    const sim::Bytes full = Answer(0xE000);
    SEARCH_REPLY r = MakeSearchReply(full.data(), full.size(), 0x0A0B0C0D, 0xFFFFFFFF);
    EXPECT_EQ(r.dwFrom, 0x0A0B0C0Du);
    EXPECT_EQ(r.dwTarget, 0xFFFFFFFFu);
    EXPECT_EQ(r.wResult, 0xE000);
    EXPECT_STREQ(r.szModelName, "QL-N300");
    EXPECT_EQ(r.wHardwareVersion, 0x0102);
    EXPECT_EQ(r.wSoftwareVersion, 0x0215);
    EXPECT_EQ(std::memcmp(r.abMACAddress, mac, 6), 0);
    EXPECT_EQ(r.bSoftwareLevel, 0x36);
    EXPECT_EQ(r.dwCapabilities, 6u);
    // The answer carries wireless kind 2 and the record holds 1, so this field is a flag and not a
    // copy of the byte.
    EXPECT_EQ(r.bWireless, 1);

    // Without the extended block's result word its bytes mean nothing.
    const sim::Bytes plain = Answer(0);
    r = MakeSearchReply(plain.data(), plain.size(), 1, 2);
    EXPECT_EQ(r.bSoftwareLevel, 0);
    EXPECT_EQ(r.dwCapabilities, 0u);
    EXPECT_EQ(r.bWireless, 0);

    // Cut inside the MAC: what the answer does not reach is zero, whatever came before.
    const sim::Bytes cut = Answer(0xE000, 57);
    // 57 bytes leave 43 of data: the MAC starts at 40, so three of its six bytes arrive. The
    // result word is still 0xE000, yet the software level, wireless kind and capabilities lie
    // beyond the cut and must read as zero.
    r = MakeSearchReply(cut.data(), cut.size(), 1, 2);
    const uint8_t partial[6] = {0x00, 0x80, 0x92, 0, 0, 0};
    EXPECT_EQ(std::memcmp(r.abMACAddress, partial, 6), 0);
    EXPECT_EQ(r.bSoftwareLevel, 0);
    EXPECT_EQ(r.dwCapabilities, 0u);
    EXPECT_EQ(r.bWireless, 0);
    EXPECT_EQ(r.wSoftwareVersion, 0x0215);
}

TEST(SearchReply, InfoKindByResultWordModelNameAndCapabilities)
{
    // The result word picks the test. With 0 the model name decides and the capabilities are
    // ignored; with 0xE000 the capabilities decide and the name is ignored, bit 0x4 giving kind 4
    // before bit 0x2 gives kind 2, so 0x6 yields 4. Any other word tried here yields 0.
    struct Row {
        const char* why;
        uint16_t result;
        const char* model;
        uint32_t capabilities;
        int kind;
    } rows[] = {
        {"older board named QL", 0x0000, "QL-N100", 0, 4},
        {"the name test is case-sensitive", 0x0000, "ql-n100", 0, 0},
        {"another name without the extended block", 0x0000, "QX-N100", 0x4, 0},
        {"extended block with board status", 0xE000, "anything", 0x4, 4},
        {"board status wins over printer information", 0xE000, "anything", 0x6, 4},
        {"printer information only", 0xE000, "anything", 0x2, 2},
        {"extended block without either capability", 0xE000, "QL-N100", 0x1, 0},
        {"another result word", 0x0001, "QL-N100", 0x4, 0},
    };
    for (const Row& r : rows) {
        SEARCH_REPLY rec;
        rec.wResult = r.result;
        std::strncpy(rec.szModelName, r.model, 32);
        rec.dwCapabilities = r.capabilities;
        EXPECT_EQ(CSearchFunc::DetermineInfoKind(rec), r.kind) << r.why;
    }
}

}  // namespace
