// Serial line settings as the pseudo-terminal's termios shows them, and the serial
// port object's open, refusal, recovery and close.
#include <gtest/gtest.h>

#include <termios.h>

#include "PtyPeer.h"
#include "ports/CComPortSupport.h"
#include "ports/SerialLineSettings.h"
#include "ports/SerialSpeed.h"

using namespace testsupport;

namespace {

// Opens a CComPortSupport on a pseudo-terminal and judges it by the termios read back through the
// peer's own slave descriptor. The settings tests first make the line cooked, so that a raw line,
// an untouched line and a restored line can be told apart. LineOf takes the snapshots, and
// SameLine compares one taken before the open with one taken after it. The last test looks at the
// bytes Recover sends to the peer instead of at the line.
termios LineOf(const PtyPeer& peer)
{
    termios line{};
    EXPECT_EQ(tcgetattr(peer.slaveFd(), &line), 0);
    return line;
}

// Covers the four flag words and the output speed; control characters and the input speed stay
// outside the comparison.
bool SameLine(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

// A cooked line, as a terminal is before anyone set it up.
void MakeCooked(const PtyPeer& peer)
{
    termios line = LineOf(peer);
    line.c_iflag |= ICRNL | IXON;
    line.c_oflag |= OPOST | ONLCR;
    line.c_lflag |= ICANON | ECHO | ISIG;
    // None of the cases below asks for 2400 baud, so a speed check cannot pass on a value left
    // over from here.
    cfsetspeed(&line, B2400);
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(tcsetattr(peer.slaveFd(), TCSANOW, &line), 0);
}

}  // namespace

TEST(ComPortSettings, EachChoiceReachesTheLine)
{
    struct Case {
        COM_SETTINGS settings;
        uint32_t baud;
        // On and Off together form the mask that is checked, and only the On bits may be set in
        // it. The even parity case masks PARENB, PARODD and CRTSCTS and expects PARENB alone. A
        // bit named in neither is not checked.
        tcflag_t cflagOn, cflagOff, iflagOn, iflagOff;
        const char* why;
    } cases[] = {
        {{1, 0, 0, 0}, 9600, 0, PARENB | CRTSCTS, 0, IXON | IXOFF, "9600, no parity, no flow control"},
        {{1, 1, 1, 1},
         14400,
         PARENB | PARODD | CRTSCTS,
         0,
         0,
         IXON | IXOFF,
         "14400 has no termios constant; odd; RTS/CTS"},
        {{1, 2, 2, 0}, 19200, PARENB, PARODD | CRTSCTS, 0, 0, "even parity"},
        {{1, 3, 0, 2}, 38400, 0, PARENB | CRTSCTS, 0, IXON | IXOFF, "DTR/DSR sets no termios flow flag"},
        {{1, 4, 0, 3}, 57600, 0, CRTSCTS, IXON | IXOFF, 0, "XON/XOFF both ways"},
        {{1, 5, 0, 0}, 115200, 0, PARENB, 0, 0, "115200"},
    };
    // A pseudo-terminal always keeps 8 bits without parity, so parity is checked on
    // the settings as composed; everything else on the terminal itself.
    constexpr tcflag_t kForcedByPty = PARENB | PARODD | CSIZE;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        PtyPeer peer;
        MakeCooked(peer);
        // Composing works on a copy that starts from the cooked line; the terminal itself changes
        // only at Open.
        termios composed = LineOf(peer);
        uint32_t arbitrary = 0;
        ASSERT_TRUE(ports::ComposeLineSettings(c.settings, composed, &arbitrary));
        EXPECT_EQ(composed.c_cflag & (c.cflagOn | c.cflagOff), c.cflagOn);
        // CS8 with CSTOPB clear means eight data bits and one stop bit.
        EXPECT_EQ(composed.c_cflag & (CSIZE | CSTOPB), tcflag_t(CS8));

        CComPortSupport port;
        ASSERT_TRUE(port.Open(peer.path().c_str(), &c.settings));
        const termios line = LineOf(peer);
        uint32_t out = 0, in = 0;
        // The speeds are read as plain numbers because 14400 could not be compared through a
        // termios constant.
        ASSERT_TRUE(ports::ReadLineSpeeds(peer.slaveFd(), &out, &in));
        EXPECT_EQ(out, c.baud);
        EXPECT_EQ(in, c.baud);
        // The bits the terminal forces are taken out on both sides: the 14400 case is left with
        // CRTSCTS alone.
        EXPECT_EQ(line.c_cflag & (c.cflagOn | c.cflagOff) & ~kForcedByPty, c.cflagOn & ~kForcedByPty);
        EXPECT_EQ(line.c_iflag & (c.iflagOn | c.iflagOff), c.iflagOn);
        EXPECT_EQ(line.c_iflag, composed.c_iflag);
        EXPECT_TRUE(line.c_iflag & INPCK);
        // Each of these would alter or drop binary data: ICRNL turns 0x0D into 0x0A, and ISTRIP
        // cuts off the eighth bit.
        EXPECT_EQ(line.c_iflag & (ICRNL | ISTRIP | IGNPAR | PARMRK), 0u);
        EXPECT_EQ(line.c_oflag & OPOST, 0u);
        EXPECT_EQ(line.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(line.c_cc[VSTART], 0x11);
        EXPECT_EQ(line.c_cc[VSTOP], 0x13);
        EXPECT_TRUE(port.IsReady());
    }
}

TEST(ComPortSettings, RefusedSettingsLeaveThePortClosedAndTheLineAsItWas)
{
    struct Case {
        const COM_SETTINGS* settings;
        const char* why;
    };
    // Each differs in one field from the settings accepted at the end of the loop, so the refusal
    // can only come from that field. Flow control 4 and baud index 6 are one past the highest
    // values in the test above.
    const COM_SETTINGS flow4{1, 0, 0, 4}, baud6{1, 6, 0, 0}, parity5{1, 0, 5, 0};
    for (const Case& c : {Case{nullptr, "no settings"}, Case{&flow4, "flow control 4"}, Case{&baud6, "baud index 6"},
                          Case{&parity5, "parity 5"}}) {
        SCOPED_TRACE(c.why);
        PtyPeer peer;
        MakeCooked(peer);
        const termios before = LineOf(peer);
        CComPortSupport port;
        EXPECT_FALSE(port.Open(peer.path().c_str(), c.settings));
        EXPECT_EQ(port.Handle(), INVALID_PORT_HANDLE);
        EXPECT_FALSE(port.IsReady());
        EXPECT_TRUE(SameLine(LineOf(peer), before));
        // Nothing holds the port: it opens now.
        const COM_SETTINGS good{1, 0, 0, 0};
        EXPECT_TRUE(CComPortSupport().Open(peer.path().c_str(), &good));
    }
}

TEST(ComPortSettings, PortIsNotSharedAndCloseRestoresTheLine)
{
    PtyPeer peer;
    MakeCooked(peer);
    const termios before = LineOf(peer);
    const COM_SETTINGS settings{1, 0, 2, 0};
    {
        // The scope matters: the line is put back by the destructor, as nothing here closes the
        // port explicitly.
        CComPortSupport first;
        ASSERT_TRUE(first.Open(peer.path().c_str(), &settings));
        CComPortSupport second;
        EXPECT_FALSE(second.Open(peer.path().c_str(), &settings));
        // Shows that the open did change the line and that the refused second open did not undo
        // it. Without this, the comparison after the scope would also pass for a port that never
        // touched the line.
        EXPECT_FALSE(SameLine(LineOf(peer), before));
    }
    EXPECT_TRUE(SameLine(LineOf(peer), before));
    EXPECT_FALSE(CComPortSupport().Open("/nonexistent/ttyS99", &settings));
}

TEST(ComPortSettings, RecoverWritesTheClearCommandOnlyWhenOpen)
{
    PtyPeer peer;
    CComPortSupport port;
    EXPECT_FALSE(port.Recover());
    EXPECT_TRUE(peer.ReadQuiet(100).empty());
    const COM_SETTINGS settings{1, 0, 0, 0};
    ASSERT_TRUE(port.Open(peer.path().c_str(), &settings));
    EXPECT_TRUE(port.Recover());
    EXPECT_EQ(peer.Read(10), (Bytes{0x10, 0x14, 0x08, 0x01, 0x03, 0x14, 0x01, 0x06, 0x02, 0x08}));
}
