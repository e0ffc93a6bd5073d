// The checks of kestrone doctor on fixtures: interfaces, routes and rp_filter values given,
// /proc/net/udp tables and /proc folders of the test's own; the report's JSON; the command
// line's usage errors.
#include "Cli/Cli.h"
#include "Cli/CliDoctorReport.h"
#include "diagnose/Checks.h"
#include "diagnose/ShellQuote.h"
#include "diagnose/UdpSockets.h"

#include <gtest/gtest.h>

#include <linux/rtnetlink.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace fs = std::filesystem;
using namespace kestrone::diagnose;

namespace {

// A text that does not parse fails the running test with the text in the message, but the test
// goes on, since EXPECT does not return.
uint32_t Ip(const char* text)
{
    uint32_t address = 0;
    EXPECT_TRUE(ParseIpv4Text(text, address)) << text;
    return address;
}

// A working interface with a /24 address: up, running and able to broadcast. Tests that need a
// faulty one start from this and spoil a single property. The index is what routes and lookup
// answers refer to, so it must differ between the interfaces of one test.
NetInterface Wired(const char* name, unsigned index, const char* address, const char* broadcast)
{
    NetInterface i;
    i.name = name;
    i.index = index;
    i.up = i.running = i.broadcasts = true;
    i.addresses.push_back({Ip(address), 24, Ip(broadcast)});
    return i;
}

// The loopback has an address and is up, but it has no broadcast address and does not count as a
// way to the devices: alone it still yields a finding.
NetInterface Loopback()
{
    NetInterface i;
    i.name = "lo";
    i.index = 1;
    i.up = i.loopback = true;
    i.addresses.push_back({Ip("127.0.0.1"), 8, 0});
    return i;
}

Route RouteBy(const char* destination, int prefix, unsigned interface)
{
    return {Ip(destination), prefix, RTN_UNICAST, {interface}, 0};
}

// Gives each test an empty folder that stands in for a system folder such as /proc. The checks
// take its path as their root, so a test decides every value they read and needs no privileges.
class TempTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/kestrone-doctor-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
    }
    void TearDown() override { fs::remove_all(m_root); }
    // Creates the parent folders as needed and replaces a file that is already there, which lets a
    // loop write new values over those of the last case. The stream is a temporary, so the text is
    // flushed and closed before the check reads it.
    void Write(const std::string& path, const std::string& text)
    {
        fs::create_directories(fs::path(m_root + "/" + path).parent_path());
        std::ofstream(m_root + "/" + path) << text;
    }
    std::string m_root;
};

TEST(DoctorShellWord, NamesFromTheSystemCannotChangeTheCommand)
{
    // Three forms are expected. A word of harmless characters stays bare, one with spaces or shell
    // characters goes into single quotes, and one with control or non-ASCII bytes becomes $'...'
    // with \x escapes. The literal "\xff" "0" is split because C++ would read the 0 as a further
    // hex digit; bash stops after two, so \xff0 is the byte and then a zero.
    const struct {
        const char* word;
        const char* quoted;
    } cases[] = {
        {"eth0", "eth0"},
        {"net.ipv4.conf.eth0/100.rp_filter=2", "net.ipv4.conf.eth0/100.rp_filter=2"},
        {"", "''"},
        {"my zone", "'my zone'"},
        {"a;reboot", "'a;reboot'"},
        {"$(id)", "'$(id)'"},
        {"it's", "'it'\\''s'"},
        {"back\\slash`id`", "'back\\slash`id`'"},
        {"tab\there", "$'tab\\x09here'"},
        {"q'\n$(id)", "$'q\\'\\x0a$(id)'"},
        {"\\\x1b[2J", "$'\\\\\\x1b[2J'"},
        {"caf\xc3\xa9", "$'caf\\xc3\\xa9'"},
        {"\xff"
         "0",
         "$'\\xff0'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellWord(c.word), c.quoted) << c.word;
}

// What a person gets who pastes the word into bash: every byte of the name, and nothing run.
class DoctorShellWordInBash : public TempTree {};

TEST_F(DoctorShellWordInBash, ReadsBackEveryByteAndRunsNothing)
{
    // The count starts at 1 because a zero byte would end the argument and can be in no name
    // passed to a shell.
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte += char(c);
    // Each command hidden in these words would create a file Z in the working folder, which is the
    // test's empty root. If quoting let one run, the folder would no longer be empty.
    const std::string words[] = {everyByte,        "q'$(touch Z)'", "\\'`touch Z`\\", "\"$(touch Z)\"\n;touch Z",
                                 "\xe9\xff'\\x41", "!!$HOME"};
    for (const std::string& word : words) {
        QProcess bash;
        bash.setWorkingDirectory(QString::fromStdString(m_root));
        // printf %s writes its argument without a newline and without interpreting escapes, so the
        // output can be compared with the word byte for byte.
        bash.start(QStringLiteral("bash"),
                   {QStringLiteral("-c"), QString::fromStdString("printf %s " + ShellWord(word))});
        ASSERT_TRUE(bash.waitForFinished(10000));
        EXPECT_EQ(bash.readAllStandardOutput().toStdString(), word) << ShellWord(word);
        EXPECT_TRUE(fs::is_empty(m_root)) << ShellWord(word);
    }
}

TEST(DoctorInterfaces, AnInterfaceThatCouldCarryTheSearchIsNamed)
{
    EXPECT_TRUE(CheckInterfaces({Loopback(), Wired("eth0", 2, "198.18.1.1", "198.18.1.255")}).empty());

    NetInterface down = Wired("eth0", 2, "198.18.1.1", "198.18.1.255");
    down.up = false;
    NetInterface bare = Wired("eth1", 3, "198.18.2.1", "198.18.2.255");
    bare.addresses.clear();
    // Findings follow the order of the interfaces given, and the loopback adds none of its own.
    // The address command keeps ADDRESS/PREFIX as words to fill in, since no check can know which
    // address belongs there.
    const auto findings = CheckInterfaces({Loopback(), down, bare});
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].fix, "ip link set dev eth0 up");
    EXPECT_EQ(findings[1].fix, "ip address add ADDRESS/PREFIX dev eth1");

    const auto alone = CheckInterfaces({Loopback()});
    ASSERT_EQ(alone.size(), 1u);
    EXPECT_TRUE(alone[0].fix.empty()) << "no command gives a machine a network";
}

TEST(DoctorBroadcastRoutes, MissingOrMisdirectedRoutesAreNamedWithTheirRoute)
{
    const std::vector<NetInterface> interfaces = {Loopback(), Wired("eth0", 2, "198.18.1.1", "198.18.1.255"),
                                                  Wired("eth1", 3, "198.18.2.1", "198.18.2.255")};
    // Each answer holds an error number, the index of the interface the packet leaves by, and the
    // route type. In this healthy state both directed broadcasts leave by their own interface and
    // the limited broadcast leaves by a wired one.
    std::map<uint32_t, RouteAnswer> answers = {
        {Ip("255.255.255.255"), {0, 2, RTN_BROADCAST, 0}},
        {Ip("198.18.1.255"), {0, 2, RTN_BROADCAST, 0}},
        {Ip("198.18.2.255"), {0, 3, RTN_BROADCAST, 0}},
    };
    // at() throws for an address that is not in the map, so a check that asks about an unexpected
    // destination fails the test instead of getting an empty answer.
    auto lookup = [&](uint32_t destination) { return answers.at(destination); };
    EXPECT_TRUE(CheckBroadcastRoutes(interfaces, lookup).empty());

    answers[Ip("255.255.255.255")] = {ENETUNREACH, 0, 0, 0};
    // A unicast route through eth0 for eth1's broadcast address: the lookup succeeds, yet both the
    // type and the interface are wrong. The fix therefore replaces the route and names eth1's own
    // address as source, where the unreachable limited broadcast only needs a route added.
    answers[Ip("198.18.2.255")] = {0, 2, RTN_UNICAST, 0};
    const auto findings = CheckBroadcastRoutes(interfaces, lookup);
    ASSERT_EQ(findings.size(), 2u);
    EXPECT_EQ(findings[0].subject, "255.255.255.255");
    EXPECT_EQ(findings[0].fix, "ip route add 255.255.255.255 dev eth0");
    EXPECT_NE(findings[0].cause.find("Network is unreachable"), std::string::npos) << findings[0].cause;
    EXPECT_EQ(findings[1].subject, "198.18.2.255");
    EXPECT_EQ(findings[1].fix,
              "ip route replace broadcast 198.18.2.255 dev eth1 table local proto kernel scope link src 198.18.2.1");
    EXPECT_NE(findings[1].cause.find("it goes to eth0"), std::string::npos) << findings[1].cause;

    // A default route through a tunnel takes the limited broadcast away from the wires.
    NetInterface tunnel;
    tunnel.name = "tun0";
    tunnel.index = 9;
    tunnel.up = tunnel.running = true;
    tunnel.addresses.push_back({Ip("10.8.0.2"), 24, 0});
    answers[Ip("255.255.255.255")] = {0, 9, RTN_BROADCAST, 0};
    answers[Ip("198.18.2.255")] = {0, 3, RTN_BROADCAST, 0};
    // eth1 is left out, so the only thing wrong is the limited broadcast. Its lookup succeeds with
    // type broadcast; the finding comes from the interface it leaves by, and the fix names the
    // wired one.
    const auto tunnelled = CheckBroadcastRoutes({Loopback(), interfaces[1], tunnel}, lookup);
    ASSERT_EQ(tunnelled.size(), 1u);
    EXPECT_EQ(tunnelled[0].fix, "ip route add 255.255.255.255 dev eth0");
    EXPECT_NE(tunnelled[0].cause.find("leaves by tun0"), std::string::npos) << tunnelled[0].cause;
}

TEST(DoctorBroadcastRoutes, AFixNeverReplacesALocalRoute)
{
    // eth1's broadcast is an address of this machine: its own (a lookup answers local) or
    // eth0's; replacing that route would take the address away.
    const struct {
        const char* broadcast;
        RouteAnswer answer;
        const char* why;
    } cases[] = {
        {"198.18.2.1", {0, 1, RTN_LOCAL, 0}, "eth1's own address"},
        {"198.18.1.1", {0, 2, RTN_BROADCAST, 0}, "eth0's address, where a broadcast route out of eth0 hides it"},
    };
    // In the second case the lookup reports a broadcast route, so the route type does not reveal
    // the conflict; the address has to be compared with those of the interfaces. Both cases must
    // give a finding with a cause but an empty fix.
    for (const auto& c : cases) {
        const std::vector<NetInterface> interfaces = {Wired("eth0", 2, "198.18.1.1", "198.18.1.255"),
                                                      Wired("eth1", 3, "198.18.2.1", c.broadcast)};
        auto lookup = [&](uint32_t destination) {
            // Every other destination gets a sound broadcast route by eth0, which leaves eth1's
            // broadcast address as the one possible subject.
            return destination == Ip(c.broadcast) ? c.answer : RouteAnswer{0, 2, RTN_BROADCAST, 0};
        };
        const auto findings = CheckBroadcastRoutes(interfaces, lookup);
        ASSERT_EQ(findings.size(), 1u) << c.why;
        EXPECT_EQ(findings[0].subject, c.broadcast) << c.why;
        EXPECT_EQ(findings[0].fix, "") << c.why;
        EXPECT_NE(findings[0].cause.find("an address of this machine"), std::string::npos) << findings[0].cause;
    }
}

TEST(DoctorBroadcastRoutes, TheDirectedBroadcastIsDerivedWhenTheKernelGivesNone)
{
    const struct {
        const char* address;
        int prefix;
        const char* given;
        const char* expected;  // "0.0.0.0": none
    } cases[] = {
        {"10.98.0.1", 24, "0.0.0.0", "10.98.0.255"},
        {"10.98.0.1", 24, "10.98.0.1", "10.98.0.255"},  // what getifaddrs gives without "broadcast"
        {"10.98.0.1", 24, "10.98.0.127", "10.98.0.127"},
        {"10.98.0.1", 8, "10.98.0.1", "10.255.255.255"},
        {"10.98.0.1", 30, "10.98.0.1", "10.98.0.3"},
        {"10.98.0.0", 31, "10.98.0.0", "0.0.0.0"},
        {"10.98.0.1", 32, "10.98.0.1", "0.0.0.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ipv4Text(DirectedBroadcast(Ip(c.address), c.prefix, Ip(c.given))), c.expected)
            << c.address << "/" << c.prefix << " given " << c.given;
}

class DoctorReversePath : public TempTree {
protected:
    // Lays out one folder per interface with an rp_filter file, as the kernel does, "all" and
    // "default" included. Files from an earlier call stay, so a row that left out a name would be
    // judged with the value of the row before.
    void Modes(const std::map<std::string, int>& modes)
    {
        for (const auto& [name, mode] : modes)
            Write(name + "/rp_filter", std::to_string(mode) + "\n");
    }
};

TEST_F(DoctorReversePath, TheModeThatDropsForeignAnswersAndTheSysctlThatLetsThemIn)
{
    const std::vector<NetInterface> interfaces = {Loopback(), Wired("eth0", 2, "198.18.1.1", "198.18.1.255"),
                                                  Wired("wlan0", 3, "10.1.1.5", "10.1.1.255")};
    // The three route tables differ in where an answer to an unknown sender would go: out of eth0,
    // out of wlan0, or nowhere.
    const std::vector<Route> wiredDefault = {RouteBy("0.0.0.0", 0, 2), RouteBy("198.18.1.0", 24, 2)};
    const std::vector<Route> wirelessDefault = {RouteBy("0.0.0.0", 0, 3), RouteBy("198.18.1.0", 24, 2),
                                                RouteBy("10.1.1.0", 24, 3)};
    const std::vector<Route> noDefault = {RouteBy("198.18.1.0", 24, 2), RouteBy("10.1.1.0", 24, 3)};
    // The mode in force is the larger of "all" and the interface's own value. Strict (1) drops a
    // sender whose route back leaves by another interface, loose (2) drops one with no route back
    // at all. So with all=1 and eth0=0 the mode is strict, and writing 2 for eth0 is enough when a
    // default route exists.
    const struct {
        std::map<std::string, int> modes;
        std::vector<Route> routes;
        const char* eth0Fix;  // nullptr: no finding for eth0
        const char* why;
    } cases[] = {
        {{{"all", 0}, {"default", 0}, {"eth0", 0}, {"wlan0", 0}}, wirelessDefault, nullptr, "filter off"},
        {{{"all", 0}, {"default", 0}, {"eth0", 1}, {"wlan0", 0}},
         {wiredDefault[0], wiredDefault[1]},
         nullptr,
         "strict, but every route leaves by eth0"},
        {{{"all", 0}, {"default", 0}, {"eth0", 1}, {"wlan0", 0}},
         wirelessDefault,
         "sysctl -w net.ipv4.conf.eth0.rp_filter=2",
         "strict, the default route leaves by wlan0"},
        {{{"all", 1}, {"default", 1}, {"eth0", 0}, {"wlan0", 0}},
         wirelessDefault,
         "sysctl -w net.ipv4.conf.eth0.rp_filter=2",
         "strict through all: the larger value counts"},
        {{{"all", 2}, {"default", 2}, {"eth0", 0}, {"wlan0", 0}},
         wirelessDefault,
         nullptr,
         "loose with a default route"},
        {{{"all", 2}, {"default", 1}, {"eth0", 0}, {"wlan0", 0}},
         noDefault,
         "sysctl -w net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.default.rp_filter=2 net.ipv4.conf.wlan0.rp_filter=2 "
         "net.ipv4.conf.eth0.rp_filter=0",
         "loose without a default route: only off lets every sender in, and the others keep their mode"},
        {{{"all", 0}, {"default", 0}, {"eth0", 2}, {"wlan0", 0}},
         noDefault,
         "sysctl -w net.ipv4.conf.eth0.rp_filter=0",
         "loose on eth0 alone without a default route"},
    };
    // The longest fix comes from all=2 with eth0 and wlan0 at 0 and no default route. Only 0 lets
    // foreign senders in on eth0, and the larger value counts, so "all" must drop to 0 as well.
    // That would also switch wlan0 off, so its effective mode, max(2, 0) = 2, is written to it,
    // and "default" gets max(2, 1) = 2.
    for (const auto& c : cases) {
        Modes(c.modes);
        const auto findings = CheckReversePath(interfaces, c.routes, m_root);
        // The check looks at all the interfaces given, but a row states its expectation for eth0
        // alone, so findings on others are passed over.
        const Finding* eth0 = nullptr;
        for (const Finding& f : findings)
            if (f.subject == "eth0")
                eth0 = &f;
        if (!c.eth0Fix) {
            // The message may use eth0 because gtest evaluates it only on failure, and this
            // expectation fails only when the pointer is not null.
            EXPECT_EQ(eth0, nullptr) << c.why << ": " << eth0->cause;
            continue;
        }
        ASSERT_NE(eth0, nullptr) << c.why;
        EXPECT_EQ(eth0->check, "rp-filter");
        EXPECT_EQ(eth0->fix, c.eth0Fix) << c.why;
    }
}

TEST_F(DoctorReversePath, AnInterfaceNameWithADotIsWrittenAsSysctlWantsIt)
{
    // The folder carries the name with its dot, but sysctl reads dots as separators, so the
    // command must write the dot inside the name as a slash.
    Modes({{"all", 0}, {"eth0.100", 1}});
    const auto findings =
        CheckReversePath({Wired("eth0.100", 4, "198.18.1.1", "198.18.1.255")}, {RouteBy("0.0.0.0", 0, 9)}, m_root);
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].fix, "sysctl -w net.ipv4.conf.eth0/100.rp_filter=2");
    // Without the value of "all" the larger of the two cannot be worked out, even though the
    // interface's own file is still there.
    fs::remove(m_root + "/all/rp_filter");
    EXPECT_TRUE(CheckReversePath({Wired("eth0.100", 4, "198.18.1.1", "198.18.1.255")}, {}, m_root).empty())
        << "nothing is said when the values cannot be read";
}

TEST(DoctorUdpTable, ReadsTheKernelsLinesAndSkipsOthers)
{
    // The kernel prints the address as a 32-bit word in hex, on a little-endian machine with its
    // bytes reversed: 0100007F is 127.0.0.1. The port is plain hex, 0CD9 = 3289. The heading, the
    // line cut short and the one with ZZ in its address must be skipped without losing the others.
    const std::string udp =
        "   sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "  12: 00000000:0CD9 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 4711 2 0 0\n"
        "  13: 0100007F:0CD9 00000000:0000 07 00000000:00000000 00:00000000 00000000  1000        0 4712 2 0 0\n"
        "  14: 0101A8C0:0035\n"
        "  15: ZZ00007F:0CD9 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 4713 2 0 0\n";
    const auto sockets = ParseUdpTable(udp, false);
    ASSERT_EQ(sockets.size(), 2u);
    EXPECT_EQ(sockets[0].address, "0.0.0.0");
    EXPECT_EQ(sockets[0].port, 3289);
    EXPECT_EQ(sockets[0].inode, 4711u);
    EXPECT_EQ(sockets[1].address, "127.0.0.1");

    const std::string udp6 =
        "  sl  local_address                         remote_address                        st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode ref pointer drops\n"
        "   3: 00000000000000000000000000000000:0CD9 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 99 2 0 0\n"
        "   4: 0000000000000000FFFF00000100007F:0CD9 00000000000000000000000000000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 98 2 0 0\n";
    // An IPv6 address is four such words, each reversed by itself: FFFF0000 stands for the bytes
    // 00 00 FF FF, so the second line is the IPv4-mapped form of 127.0.0.1.
    const auto sockets6 = ParseUdpTable(udp6, true);
    ASSERT_EQ(sockets6.size(), 2u);
    EXPECT_EQ(sockets6[0].address, "::");
    EXPECT_EQ(sockets6[1].address, "::ffff:127.0.0.1");
    EXPECT_TRUE(ParseUdpTable(udp6, false).empty()) << "an IPv6 address is no IPv4 one";
}

class DoctorPortHolders : public TempTree {};

TEST_F(DoctorPortHolders, OwnersWhereTheBroadcastsArriveAreNamedWithHowToStopThem)
{
    const char* line =
        "  %d: %s:0CD9 00000000:0000 07 00000000:00000000 00:00000000 00000000     0        0 %d 2 0 0\n";
    // Every entry has port 0CD9, so the sockets differ only in address and inode, and the inode is
    // what links a table line to a process.
    auto entry = [&](int slot, const char* address, int inode) {
        char text[256];
        std::snprintf(text, sizeof text, line, slot, address, inode);
        return std::string(text);
    };
    Write("net/udp", "heading\n" + entry(1, "00000000", 501) + entry(2, "0100007F", 502) + entry(3, "FF0112C6", 503) +
                         entry(4, "FFFFFFFF", 504));
    Write("net/udp6", "heading\n");
    // 501 (any address) is held by a plain program and by a system service; 502 (loopback) never
    // hears a broadcast; 503 (eth0's broadcast address 198.18.1.255) and 504 have no owner in sight.
    Write("4242/comm", "holder\n");
    Write("4243/comm", "daemon\n");
    // The last part of the control group path names the service unit. A process run by a unit gets
    // systemctl stop as its fix, while one without a cgroup file gets a plain kill.
    Write("4243/cgroup", "0::/system.slice/nvcp-relay.service\n");
    fs::create_directories(m_root + "/4242/fd");
    fs::create_directories(m_root + "/4243/fd");
    // In /proc a descriptor is a link whose text is socket:[inode]. The links made here point to
    // nothing, which is enough because the text identifies the socket and need not resolve to a
    // file.
    fs::create_symlink("socket:[501]", m_root + "/4242/fd/3");
    fs::create_symlink("socket:[502]", m_root + "/4242/fd/4");
    fs::create_symlink("/dev/null", m_root + "/4242/fd/0");
    fs::create_symlink("socket:[501]", m_root + "/4243/fd/7");
    fs::create_directories(m_root + "/self/fd");  // not a process number

    const auto findings = CheckPortHolders({Loopback(), Wired("eth0", 2, "198.18.1.1", "198.18.1.255")}, m_root);
    // Socket 501 gives two findings, one for each process that holds it; 503 and 504 give one
    // each. Socket 502 gives none although process 4242 holds it too. With no owner found, the fix
    // is a command that shows who holds the port.
    ASSERT_EQ(findings.size(), 4u);
    EXPECT_EQ(findings[0].subject, "0.0.0.0:3289");
    EXPECT_EQ(findings[0].fix, "kill 4242");
    EXPECT_NE(findings[0].cause.find("holder (pid 4242)"), std::string::npos) << findings[0].cause;
    EXPECT_EQ(findings[1].fix, "systemctl stop nvcp-relay.service");
    EXPECT_EQ(findings[2].subject, "198.18.1.255:3289");
    EXPECT_EQ(findings[2].fix, "ss -ulpn 'sport = :3289'");
    EXPECT_EQ(findings[3].subject, "255.255.255.255:3289");
}

TEST(DoctorReport, JsonIsValidUtf8WhateverTheNamesHold)
{
    cli::DoctorReport report;
    // The byte 0xff is not valid UTF-8 by itself, and written raw it would make the JSON
    // unreadable for a strict parser. It has to come out as the character U+00FF.
    report.interfaces = {Wired("eth\xff", 2, "198.18.1.1", "198.18.1.255")};
    report.findings.push_back({"firewall", "zone caf\xc3\xa9", "cause \"quoted\"\n", "fix", {{"zone", "caf\xc3\xa9"}}});
    report.firewall = "firewalld: default zone 'caf\xc3\xa9'";
    report.unread = {"routes: Permission denied"};
    std::ostringstream out;
    cli::PrintDoctorJson(report, out);
    QJsonParseError error{};
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(out.str()), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << out.str();
    const QJsonObject finding = document["findings"].toArray()[0].toObject();
    EXPECT_EQ(finding["subject"].toString(), QString::fromUtf8("zone caf\xc3\xa9"));
    EXPECT_EQ(finding["cause"].toString(), QStringLiteral("cause \"quoted\"\n"));
    EXPECT_EQ(finding["facts"].toObject()["zone"].toString(), QString::fromUtf8("caf\xc3\xa9"));
    EXPECT_EQ(document["interfaces"].toArray()[0].toObject()["name"].toString(), QString::fromLatin1("eth\xff"))
        << "a byte that is no UTF-8 stays visible";
    EXPECT_EQ(document["unread"].toArray()[0].toString(), QStringLiteral("routes: Permission denied"));

    std::ostringstream text;
    cli::PrintDoctorText(report, text);
    // The newline inside the cause becomes \x0a, so it cannot start a line of its own. The whole
    // output is compared, which also shows that the firewall summary and the unread list are not
    // printed here.
    EXPECT_EQ(text.str(), "firewall: cause \"quoted\"\\x0a; fix: fix\n") << "one line per finding";

    // The commands are printed as quoted: a backslash of the quoting stays single.
    report.findings = {
        {"interfaces", "a'\xff", "a'\xff is down", "ip link set dev $'a\\'\\xff' up", {}, "ip link show"}};
    std::ostringstream quoted;
    cli::PrintDoctorText(report, quoted);
    // The cause shows its raw byte 0xff as \xff, while the fix passes through unchanged because
    // ShellWord's quoting has already made it printable. Escaping it once more would double the
    // backslashes, and the pasted command would name another interface.
    EXPECT_EQ(quoted.str(),
              "interfaces: a'\\xff is down (ip link show shows it); fix: ip link set dev $'a\\'\\xff' up\n");
}

TEST(DoctorCommandLine, UsageErrorsAndHelp)
{
    // Status 2 stands for a usage error and 0 for help. The last two rows ask for the same help in
    // two ways.
    const struct {
        std::vector<std::string> args;
        int status;
        const char* why;
    } cases[] = {
        {{"doctor", "eth0"}, 2, "no positional argument"},
        {{"doctor", "--subnet", "198.18.1.0/24"}, 2, "an option of another command"},
        {{"doctor", "--timeout", "0"}, 2, "a common option's value is still checked"},
        {{"doctor", "--help"}, 0, "help"},
        {{"help", "doctor"}, 0, "help by name"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(c.args, out, err), c.status) << c.why << ": " << err.str();
        if (c.status == 0) {
            // rfind with position 0 can match only at the very start, so this tests a prefix: the
            // help must go to the output stream and begin with the usage line of this command.
            EXPECT_EQ(out.str().rfind("Usage: kestrone doctor", 0), 0u) << c.why;
        }
    }
}

}  // namespace
