// Argument checks of the changing operations: they refuse before anything is sent.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "TraceCapture.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfLock.h"

using testsupport::TraceCapture;

namespace {

// Feeds good and bad arguments to the settings checks, first directly and then through the public
// calls, and compares return codes and trace text. ValidWireless() supplies a record that passes,
// which the rows then alter, and Address() supplies addresses laid out as the records hold them.
// The last test makes its calls while a trace is being captured and then searches the text for a
// dump of an outgoing datagram.
NCF_WIRELESS_SETTINGS ValidWireless()
{
    NCF_WIRELESS_SETTINGS w{};
    // A zeroed record would not pass, because channel 0 and key index 0 are both refused. Security
    // stays 0, so the key length is not checked until a row sets a security kind.
    w.bChannel = 6;
    w.bKeyIndex = 1;
    w.bCommMode = 1;
    return w;
}

uint32_t Address(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    // Copying the octets in order puts the first one at the lowest address on a host of any byte
    // order, which is network order. Composing the number with shifts would depend on the host.
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t out;
    memcpy(&out, bytes, 4);
    return out;
}

}  // namespace

TEST(SettingsChecks, WirelessRules)
{
    struct Row {
        const char* why;
        void (*change)(NCF_WIRELESS_SETTINGS&);
        int expected;
    } rows[] = {
        {"valid record", [](NCF_WIRELESS_SETTINGS&) {}, NCF_OK},
        {"channel 0", [](NCF_WIRELESS_SETTINGS& w) { w.bChannel = 0; }, NCF_ERR_INVALID},
        {"channel 11", [](NCF_WIRELESS_SETTINGS& w) { w.bChannel = 11; }, NCF_OK},
        {"channel 12 even in infrastructure mode", [](NCF_WIRELESS_SETTINGS& w) { w.bChannel = 12; }, NCF_ERR_INVALID},
        {"authentication 5", [](NCF_WIRELESS_SETTINGS& w) { w.bAuthentication = 5; }, NCF_OK},
        {"authentication 2", [](NCF_WIRELESS_SETTINGS& w) { w.bAuthentication = 2; }, NCF_ERR_INVALID},
        {"security 5", [](NCF_WIRELESS_SETTINGS& w) { w.bSecurity = 5; }, NCF_ERR_INVALID},
        {"WEP key 13",
         [](NCF_WIRELESS_SETTINGS& w) {
             w.bSecurity = 2;
             w.bKeyLength = 13;
         },
         NCF_OK},
        {"WEP key 8",
         [](NCF_WIRELESS_SETTINGS& w) {
             w.bSecurity = 1;
             w.bKeyLength = 8;
         },
         NCF_ERR_INVALID},
        {"passphrase 63",
         [](NCF_WIRELESS_SETTINGS& w) {
             w.bSecurity = 3;
             w.bKeyLength = 63;
         },
         NCF_OK},
        {"passphrase 7",
         [](NCF_WIRELESS_SETTINGS& w) {
             w.bSecurity = 4;
             w.bKeyLength = 7;
         },
         NCF_ERR_INVALID},
        {"no security, key length ignored", [](NCF_WIRELESS_SETTINGS& w) { w.bKeyLength = 99; }, NCF_OK},
        {"key index 0 with no security", [](NCF_WIRELESS_SETTINGS& w) { w.bKeyIndex = 0; }, NCF_ERR_INVALID},
        {"key index 5", [](NCF_WIRELESS_SETTINGS& w) { w.bKeyIndex = 5; }, NCF_ERR_INVALID},
        {"mode 2", [](NCF_WIRELESS_SETTINGS& w) { w.bCommMode = 2; }, NCF_ERR_INVALID},
    };
    for (const Row& row : rows) {
        NCF_WIRELESS_SETTINGS w = ValidWireless();
        row.change(w);
        EXPECT_EQ(ncf::CheckWirelessSettings(&w), row.expected) << row.why;
    }
    EXPECT_EQ(ncf::CheckWirelessSettings(nullptr), NCF_OK);
}

TEST(SettingsChecks, TcpipAndPasswordInOrderWithTheirTraceLines)
{
    // The trace column shows where the check stopped. A refused address or mask leaves no line at
    // all, while the 33-byte password is refused only after two OK lines. A null password passes
    // like a short one.
    struct Row {
        const char* why;
        uint32_t address;
        uint32_t mask;
        const char* password;
        int expected;
        const char* trace;
    } rows[] = {
        {"valid", Address(192, 168, 0, 5), Address(255, 255, 255, 0), "pw", NCF_OK,
         "  OK ncfb\n  OK ncfw\n  OK passwd\n"},
        {"127.0.0.1", Address(127, 0, 0, 1), Address(255, 0, 0, 0), "pw", NCF_ERR_INVALID, ""},
        {"255.255.255.255", 0xFFFFFFFFu, Address(255, 0, 0, 0), "pw", NCF_ERR_INVALID, ""},
        {"mask 0.255.255.255", Address(10, 0, 0, 5), Address(0, 255, 255, 255), "pw", NCF_ERR_INVALID, ""},
        // Octets in the other order: what a check of the number instead of its bytes would
        // take for loopback or a good mask on a host of the other byte order.
        {"1.0.0.127 is no loopback", Address(1, 0, 0, 127), Address(255, 0, 0, 0), "pw", NCF_OK,
         "  OK ncfb\n  OK ncfw\n  OK passwd\n"},
        {"mask 0.0.0.255", Address(10, 0, 0, 5), Address(0, 0, 0, 255), "pw", NCF_ERR_INVALID, ""},
        {"mask 255.255.255.252", Address(10, 0, 0, 5), Address(255, 255, 255, 252), "pw", NCF_OK,
         "  OK ncfb\n  OK ncfw\n  OK passwd\n"},
        {"127.0.0.2 is taken", Address(127, 0, 0, 2), Address(255, 0, 0, 0), "pw", NCF_OK,
         "  OK ncfb\n  OK ncfw\n  OK passwd\n"},
        {"mask 255.0.0.0", Address(10, 0, 0, 5), Address(255, 0, 0, 0), nullptr, NCF_OK,
         "  OK ncfb\n  OK ncfw\n  OK passwd\n"},
        {"password of 33 bytes", Address(10, 0, 0, 5), Address(255, 0, 0, 0), "123456789012345678901234567890123",
         NCF_ERR_PASSWORD, "  OK ncfb\n  OK ncfw\n"},
    };
    for (const Row& row : rows) {
        // Only the address and mask are set; a zero method and gateway do not stop the record from
        // passing.
        NCF_TCPIP_SETTINGS t{};
        t.dwIPAddress = row.address;
        t.dwSubnetMask = row.mask;
        TraceCapture trace;
        // The wireless record is null here, yet its check still leaves the trace the same as in a
        // full pass.
        EXPECT_EQ(ncf::CheckSettings(&t, row.password, nullptr), row.expected) << row.why;
        EXPECT_EQ(trace.text(), row.trace) << row.why;
    }
}

TEST(SettingsChecks, RefusedArgumentsSendNothing)
{
    // Nothing listens on this address: any datagram would show as a ">>" dump and a time-out.
    const uint32_t nobody = Address(127, 0, 0, 2);
    const std::string longPassword(33, 'x');
    const std::string password32(32, 'x');
    const std::string longText(256, 'L');
    const std::string longModel(128, 'M');
    const uint8_t mac[6] = {0, 0x80, 0x92, 1, 2, 3};
    NCF_TCPIP_SETTINGS loopback{};
    loopback.dwIPAddress = Address(127, 0, 0, 1);
    loopback.dwSubnetMask = Address(255, 0, 0, 0);

    struct Row {
        const char* why;
        int result;
        int expected;
    };
    TraceCapture trace;
    const Row rows[] = {
        {"settings, current password too long", NCFSetSettingsByIP(nobody, nullptr, nullptr, longPassword.c_str(), "a"),
         NCF_ERR_PASSWORD},
        {"settings, new password too long",
         NCFSetSettingsByIP(nobody, nullptr, nullptr, password32.c_str(), longPassword.c_str()), NCF_ERR_PASSWORD},
        {"settings, address 127.0.0.1", NCFSetSettingsByIP(nobody, &loopback, nullptr, "a", "a"), NCF_ERR_INVALID},
        {"location too long", NCFSetLocation(nobody, longText.c_str(), "a"), NCF_ERR_INVALID},
        {"administrator too long", NCFSetAdmin(nobody, longText.c_str(), "a"), NCF_ERR_INVALID},
        {"model name too long", NCFSetModelName(nullptr, nobody, longModel.c_str(), mac, "a"), NCF_ERR_INVALID},
        {"model name without request MAC", NCFSetModelName(nullptr, nobody, "QL-X", nullptr, "a"), NCF_ERR_INVALID},
        {"password change, new too long", NCFChangePassed(nullptr, nobody, "a", longPassword.c_str()),
         NCF_ERR_PASSWORD},
        {"factory default, password too long", NCFResetFactoryDefault(nobody, longPassword.c_str()), NCF_ERR_PASSWORD},
        {"location read without buffer", NCFGetLocation(nobody, nullptr), NCF_ERR_INVALID},
        {"settings read without records", NCFGetSettingsByIP(nobody, nullptr, nullptr), NCF_ERR_INVALID},
        {"wireless status without record", NCFGetWiFiStatus(nobody, nullptr), NCF_ERR_INVALID},
        {"board status without record", NCFGetIFBStatusByIP(nobody, nullptr), NCF_ERR_INVALID},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected) << row.why;
    EXPECT_EQ(trace.text().find(">>"), std::string::npos) << trace.text();
    EXPECT_EQ(trace.text().find(longPassword), std::string::npos) << "no trace line prints a password";
}
