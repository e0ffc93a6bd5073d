// The host-firewall probe: real nftables rulesets inside a network namespace of the test's
// own (root only; the host's ruleset is never touched), ufw's files, firewalld's zone rules,
// and firewalld's D-Bus interface served by a stand-in on a private bus.
#include "FirewalldStandIn.h"
#include "diagnose/HostFirewall.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>

#include <unistd.h>

namespace fs = std::filesystem;
using kestrone::FirewalldZone;
using kestrone::HostFirewallResult;

namespace {

// Runs a command to its end with `input` on its standard input. False when it does not start
// within 5 seconds, does not finish within 10, crashes or exits with anything but 0; its error
// output is then printed. `argv` must not be empty, and no shell reads it.
bool RunCommand(const QStringList& argv, const QByteArray& input = {})
{
    QProcess process;
    process.start(argv.first(), argv.mid(1));
    if (!process.waitForStarted(5000))
        return false;
    process.write(input);
    // Gives the command its end of file; `nft -f -` reads up to there and would otherwise wait
    // until the timeout.
    process.closeWriteChannel();
    // The order matters: exit status and code mean something only once the process has finished.
    const bool ok =
        process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(argv.join(QLatin1Char(' '))),
                     process.readAllStandardError().constData());
    return ok;
}

// A network namespace of this test, removed again whatever the test's outcome.
class NftablesNamespaceTest : public ::testing::Test {
protected:
    // What the machine lacks (root, nft) skips the test, while a namespace that cannot be made
    // fails it.
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "skipped: network namespaces and nftables need root";
        if (!QFile::exists(QStringLiteral("/usr/sbin/nft")))
            GTEST_SKIP() << "skipped: nft is not installed";
        // The process id keeps test runs at the same time apart: process 4711 gets
        // kestrone-fw-4711.
        m_namespace = QStringLiteral("kestrone-fw-%1").arg(::getpid());
        ASSERT_TRUE(RunCommand({"/usr/sbin/ip", "netns", "add", m_namespace}))
            << "cannot make " << m_namespace.toStdString();
        // Set only once the namespace exists, because TearDown also runs after a skip or a failed
        // SetUp and must not delete what was never made.
        m_made = true;
    }
    void TearDown() override
    {
        if (m_made) {
            EXPECT_TRUE(RunCommand({"/usr/sbin/ip", "netns", "delete", m_namespace}));
        }
    }

    // Replaces the namespace's whole ruleset.
    bool Load(const QByteArray& ruleset)
    {
        // nft applies its input as one transaction, so the flush and the new rules take effect
        // together or not at all. Without the flush each case would add to the rules of the one
        // before.
        return RunCommand({"/usr/sbin/ip", "netns", "exec", m_namespace, "/usr/sbin/nft", "-f", "-"},
                          "flush ruleset\n" + ruleset + "\n");
    }
    // The listing command the probe is given. Going through `ip netns exec` makes it read the
    // test's namespace and not the host's rules.
    QStringList ListCommand() const
    {
        return {"/usr/sbin/ip", "netns", "exec", m_namespace, "/usr/sbin/nft", "-j", "list", "ruleset"};
    }

    QString m_namespace;
    bool m_made = false;
};

// The usual head of a stateful input chain: loopback and tracked connections pass.
#define STATEFUL_HEAD "iif lo accept\n ct state established,related accept\n"

// The packet in question is a UDP reply from source port 3289 to an ephemeral port of this host.
// It answers a broadcast, so connection tracking does not count it as established and the usual
// stateful rules do not let it in.
TEST_F(NftablesNamespaceTest, RulesetsThatDropTheRepliesWarn)
{
    // The cases follow one rule: warn only when the reply is surely lost. An accept that hangs on
    // an address, an interface or a rate might let it in, so it gives no warning. A port range
    // counts when it holds the port, as 3000-4000 holds 3289.
    const struct {
        const char* ruleset;
        // Follows the packet through every chain it meets. With chain `other` it returns to
        // `input`, finds no further rule and falls to the drop policy: true. With tables `a` and
        // `b`, the accept at priority 0 ends only that chain, and the one at priority 10 still
        // drops it: true.
        bool warning;
        const char* why;
    } cases[] = {
        {"", false, "an empty ruleset"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "tcp dport 22 accept\n }\n}",
         true, "a drop policy, replies to a broadcast are not established"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "udp sport 3289 accept\n }\n}",
         false, "an accept rule for udp sport 3289"},
        {"table ip filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "udp sport { 53, 3000-4000 } accept\n }\n}",
         false, "a set with a range that holds 3289, ip family"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "tcp sport 3289 accept\n udp sport 3290 accept\n }\n}",
         true, "tcp, and another udp port, are not the replies"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "meta l4proto udp accept\n }\n}",
         false, "all of udp accepted"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "udp dport 32768-60999 accept\n }\n}",
         false, "the whole ephemeral range the replies go to"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "udp dport 53 accept\n }\n}",
         true, "a destination port the replies never go to"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "ip saddr 192.168.0.0/16 accept\n }\n}",
         false, "an accept that depends on the device's address may let it in"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "iifname \"eth0\" accept\n }\n}",
         false, "an accept on an interface the reply may come in on"},
        {"table inet filter { chain input { type filter hook input priority 0; policy accept;\n"
         "udp sport 3289 drop\n }\n}",
         true, "an accept policy with a rule that drops the replies"},
        {"table inet filter { chain input { type filter hook input priority 0; policy accept;\n"
         "meta l4proto udp reject\n }\n}",
         true, "a reject is as final as a drop"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n"
         "ct state vmap { established : accept, related : accept, invalid : drop }\n }\n}",
         true, "a verdict map on the connection state"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n"
         "ct state vmap { established : accept, related : accept, new : accept }\n }\n}",
         false, "a verdict map that accepts new packets"},
        {"table inet filter {\n chain allowed { udp sport 3289 accept\n }\n"
         " chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD "jump allowed\n }\n}",
         false, "accepted in a chain jumped to"},
        {"table inet filter {\n chain blocked { meta l4proto udp drop\n }\n"
         " chain input { type filter hook input priority 0; policy accept;\n jump blocked\n }\n}",
         true, "dropped in a chain jumped to"},
        {"table inet filter {\n chain other { udp sport 3289 return\n }\n"
         " chain input { type filter hook input priority 0; policy drop;\n jump other\n }\n}",
         true, "a return comes back to the chain that has the drop policy"},
        {"table inet a { chain input { type filter hook input priority 0; policy accept; }\n}\n"
         "table inet b { chain input { type filter hook input priority 10; policy drop;\n" STATEFUL_HEAD "}\n}",
         true, "an accept in one input chain does not spare the packet the next one"},
        {"table ip6 filter { chain input { type filter hook input priority 0; policy drop; }\n}", false,
         "an IPv6 chain does not see the IPv4 replies"},
        {"table inet filter { chain output { type filter hook output priority 0; policy drop; }\n}", false,
         "an output chain is not about the replies"},
        {"table inet filter { chain input { type filter hook input priority 0; policy drop;\n" STATEFUL_HEAD
         "limit rate 10/second accept\n }\n}",
         false, "a rate limit may let the replies in"},
    };
    for (const auto& c : cases) {
        // Stops the test on a refused ruleset: the namespace would still hold the previous case's
        // rules, and the probe would be judged on those.
        ASSERT_TRUE(Load(c.ruleset)) << "nft refused the ruleset of: " << c.why;
        const HostFirewallResult result = kestrone::ProbeNftables(ListCommand());
        EXPECT_EQ(result.bWarningDue, c.warning) << c.why << " -> " << result.strReason.toStdString();
        // The firewall's name is checked only along with a warning.
        if (result.bWarningDue) {
            EXPECT_EQ(result.strFirewall, QStringLiteral("nftables")) << c.why;
        }
    }
}

TEST_F(NftablesNamespaceTest, NftMissingFailingOrUnreadableGivesNoWarning)
{
    ASSERT_TRUE(Load("table inet filter { chain input { type filter hook input priority 0; policy drop; }\n}"));
    // The control for the cases below: with a listing that can be read the probe does warn, so
    // their silence comes from the broken command.
    ASSERT_TRUE(kestrone::ProbeNftables(ListCommand()).bWarningDue) << "the ruleset itself must warn";

    // /bin/false exits with an error and prints nothing. /bin/echo succeeds and prints its
    // argument, which puts the parser to the test and not the handling of a failed command.
    const struct {
        QStringList command;
        const char* why;
    } cases[] = {
        {{"/nonexistent/nft", "-j", "list", "ruleset"}, "nft missing"},
        {{"/bin/false"}, "nft failing"},
        {{"/bin/echo", "{\"nftables\": [ {\"chain\": "}, "cut-off JSON"},
        {{"/bin/echo", "{\"nftables\": 5}"}, "JSON of another shape"},
        {{"/bin/echo", "not json at all"}, "not JSON"},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(kestrone::ProbeNftables(c.command).bWarningDue) << c.why;
}

class UfwTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An array and not a pointer to a literal, because mkdtemp writes the final name over the
        // X characters in place.
        char pattern[] = "/tmp/kestrone-ufw-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = QString::fromLocal8Bit(pattern);
    }
    void TearDown() override { fs::remove_all(m_dir.toStdString()); }

    // Returns the path in any case; with null content no file is made, which is how a case gives
    // the probe a missing file.
    QString Write(const char* name, const char* content)
    {
        const QString path = m_dir + QLatin1Char('/') + QLatin1String(name);
        if (content) {
            // The file closes at the end of this block, so its content is written out before the
            // path is returned.
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        return path;
    }

    QString m_dir;
};

TEST_F(UfwTest, EnabledWithADroppingPolicyAndNoExceptionWarns)
{
    // The two unreadable files lead to opposite answers. Without the policy nothing shows that
    // packets are dropped, so there is no warning; with a known DROP and unreadable rules there is
    // one, as no exception was found. In these rules a range is written with a colon: 3000:4000
    // holds 3289, and 1024:65535 holds every port a reply may go to, while 53 is none of them.
    const struct {
        const char* conf;  // nullptr: no such file
        const char* defaults;
        const char* userRules;
        bool warning;
        const char* why;
    } cases[] = {
        {nullptr, "DEFAULT_INPUT_POLICY=\"DROP\"\n", nullptr, false, "ufw not installed"},
        {"ENABLED=no\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", nullptr, false, "not enabled"},
        {"# comment\nENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"ACCEPT\"\n", nullptr, false, "accepts by default"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", nullptr, true, "drops, its rules not readable"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"REJECT\"\n", "-A ufw-user-input -p tcp --dport 22 -j ACCEPT\n", true,
         "rejects, only an ssh exception"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n",
         "### tuple ### allow udp any 0.0.0.0/0 3289 0.0.0.0/0 in\n-A ufw-user-input -p udp --sport 3289 -j ACCEPT\n",
         false, "an exception for the source port"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n",
         "-A ufw-user-input -p udp -m multiport --sports 3000:4000 -j ACCEPT\n", false, "a port range with 3289"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", "-A ufw-user-input -s 192.168.1.0/24 -j ACCEPT\n", false,
         "everything from a subnet may be the devices' replies"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", "-A ufw-user-input -p udp --dport 53 -j ACCEPT\n", true,
         "a destination port is not the replies'"},
        {"ENABLED=yes\n", "DEFAULT_INPUT_POLICY=\"DROP\"\n", "-A ufw-user-input -p udp --dport 1024:65535 -j ACCEPT\n",
         false, "every port the replies may go to"},
        {"ENABLED=yes\n", nullptr, nullptr, false, "the policy not readable"},
    };
    for (const auto& c : cases) {
        const QString conf = Write("ufw.conf", c.conf);
        const QString defaults = Write("ufw", c.defaults);
        const QString rules = Write("user.rules", c.userRules);
        const HostFirewallResult result = kestrone::ProbeUfw(conf, defaults, rules);
        EXPECT_EQ(result.bWarningDue, c.warning) << c.why << " -> " << result.strReason.toStdString();
        // Removed so that null really means a missing file in the next case. The last case has no
        // defaults file and would otherwise read the DROP left by the one before.
        for (const QString& path : {conf, defaults, rules})
            QFile::remove(path);
    }
}

// A zone that lets nothing in by itself: the lists stay empty, so the target alone decides until a
// case adds an exception.
FirewalldZone Zone(const QString& target)
{
    FirewalldZone zone;
    zone.strName = QStringLiteral("public");
    zone.strTarget = target;
    return zone;
}

TEST(FirewalldZoneTest, ADefaultZoneWithoutAnExceptionWarns)
{
    // These zones go straight to the judging function, with no bus, so the cases also run where
    // dbus-daemon is missing.
    const struct {
        FirewalldZone zone;
        bool warning;
        const char* why;
    } cases[] = {
        {Zone("default"), true, "the usual zone: new packets not let in are rejected"},
        {Zone("DROP"), true, "a dropping zone"},
        {Zone("ACCEPT"), false, "a zone that accepts everything"},
        {[] {
             auto z = Zone("default");
             // Port and protocol are both texts, in that order, as on the bus; a range such as
             // 3000-4000 is one text too.
             z.sourcePorts = {{"3289", "udp"}};
             return z;
         }(),
         false, "the source port"},
        {[] {
             auto z = Zone("default");
             z.sourcePorts = {{"3000-4000", "udp"}};
             return z;
         }(),
         false, "a range"},
        {[] {
             auto z = Zone("default");
             z.sourcePorts = {{"3289", "tcp"}};
             return z;
         }(),
         true, "tcp is not it"},
        {[] {
             auto z = Zone("%%REJECT%%");
             // The target rejects what no rule lets in, but a protocol entry opens all of UDP,
             // whatever the port.
             z.protocols = {"udp"};
             return z;
         }(),
         false, "all of udp"},
        {[] {
             auto z = Zone("default");
             z.ports = {{"1024-65535", "udp"}};
             return z;
         }(),
         false, "all high ports"},
        {[] {
             auto z = Zone("default");
             // Covers only part of the ports a reply may go to: one sent to port 35000 would still
             // be rejected, so the warning stays.
             z.ports = {{"40000-50000", "udp"}};
             return z;
         }(),
         true, "some of them"},
        {[] {
             auto z = Zone("default");
             // The rule holds only for one subnet, but the devices may be in it, so it counts as
             // an exception.
             z.richRules = {"rule family=\"ipv4\" source address=\"192.168.1.0/24\" source-port port=\"3289\" "
                            "protocol=\"udp\" accept"};
             return z;
         }(),
         false, "a rich rule that accepts the source port"},
        {[] {
             auto z = Zone("default");
             // Names the same port and protocol as the rule before; only the action differs, so
             // finding the port in the text is not enough.
             z.richRules = {"rule family=\"ipv4\" source-port port=\"3289\" protocol=\"udp\" drop"};
             return z;
         }(),
         true, "a rich rule that drops it"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kestrone::JudgeFirewalldZone(c.zone).bWarningDue, c.warning) << c.why;
}

// The probe over D-Bus, run on another thread while this one serves the stand-in.
HostFirewallResult ProbeWhileServing(const QDBusConnection& bus)
{
    // Atomic because the probe's thread sets it while this one reads it. `result` needs no lock:
    // it is read only after the join.
    std::atomic<bool> done = false;
    HostFirewallResult result;
    std::thread probe([&] {
        result = kestrone::ProbeFirewalld(bus);
        done = true;
    });
    const QDeadlineTimer deadline(10000);
    // Serves until the probe is done or 10 seconds have passed; after that nothing is answered and
    // the join waits for the probe to give up by itself.
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Must come before the return, since the thread writes to this function's local variables.
    probe.join();
    return result;
}

TEST(FirewalldOverDBusTest, TheDefaultZoneIsReadThroughFirewalldsInterface)
{
    PrivateBus bus;
    // A machine without the daemon skips the test and does not fail it.
    if (!bus.Start())
        GTEST_SKIP() << "skipped: dbus-daemon is not installed or did not start";
    // Two connections under different names, so the probe's calls really cross the bus; the same
    // name would give back the same connection.
    QDBusConnection server = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("firewalld-stand-in"));
    QDBusConnection client = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("probe"));
    ASSERT_TRUE(server.isConnected() && client.isConnected());

    // Nobody owns firewalld's name on the bus yet: a probe that finds no service must stay silent.
    EXPECT_FALSE(ProbeWhileServing(client).bWarningDue) << "firewalld not running";

    FirewalldStandIn firewalld;
    // The object comes before the service name, so a client that sees the name also finds the
    // object behind it.
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/fedoraproject/FirewallD1"), &firewalld));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.fedoraproject.FirewallD1")));

    HostFirewallResult result = ProbeWhileServing(client);
    EXPECT_TRUE(result.bWarningDue) << result.strReason.toStdString();
    EXPECT_EQ(result.strFirewall, QStringLiteral("firewalld"));
    EXPECT_TRUE(result.strReason.contains(QStringLiteral("'public'"))) << result.strReason.toStdString();

    const struct {
        std::function<void(FirewalldState&)> change;
        bool warning;
        const char* why;
    } cases[] = {
        {[](FirewalldState& s) {
             s.sourcePorts = {{"3289", "udp"}};
         },
         false, "the source port is let in"},
        {[](FirewalldState& s) {
             // Each pair is half right: the first has the port but the wrong protocol, the second
             // the protocol but the wrong port. Port and protocol must match in the same entry.
             s.sourcePorts = {{"3289", "tcp"}, {"53", "udp"}};
         },
         true, "other source ports"},
        {[](FirewalldState& s) { s.protocols = {"udp"}; }, false, "all of udp is let in"},
        {[](FirewalldState& s) {
             s.ports = {{"32768-60999", "udp"}};
         },
         false, "every ephemeral port is let in"},
        {[](FirewalldState& s) {
             // The wide range would cover every reply if it were UDP, but it is TCP.
             s.ports = {{"53", "udp"}, {"1-65535", "tcp"}};
         },
         true, "not the replies' ports"},
        {[](FirewalldState& s) {
             s.zoneServices = {"ssh", "kestrone"};
             // The inner braces are a service's ports, then its source ports: ssh has only the
             // first, kestrone only the second, and the one match in any of the zone's services is
             // enough.
             s.services = {{"ssh", {{{"22", "tcp"}}, {}}}, {"kestrone", {{}, {{"3289", "udp"}}}}};
         },
         false, "a service of the zone has the source port"},
        {[](FirewalldState& s) {
             s.zoneServices = {"ssh"};
             s.services = {{"ssh", {{{"22", "tcp"}}, {}}}};
         },
         true, "the zone's services have no exception"},
        {[](FirewalldState& s) { s.zoneServices = {"unknown"}; }, false, "a service whose settings cannot be read"},
        {[](FirewalldState& s) { s.target = "ACCEPT"; }, false, "the zone accepts everything"},
        {[](FirewalldState& s) { s.state = "FAILED"; }, false, "firewalld is not running its rules"},
        {[](FirewalldState& s) { s.defaultZone = ""; }, false, "no default zone to be read"},
        {[](FirewalldState& s) { s.target = ""; }, false, "the zone's settings say nothing"},
    };
    for (const auto& c : cases) {
        // Back to the initial values, so no exception carries over from the case before. They are
        // assigned in place because the adaptors refer to this very object, and no probe is
        // running at this point.
        firewalld.values = FirewalldState();
        c.change(firewalld.values);
        result = ProbeWhileServing(client);
        EXPECT_EQ(result.bWarningDue, c.warning) << c.why << " -> " << result.strReason.toStdString();
    }
    // Qt keeps named connections until they are disconnected by name. Both are given up before
    // `bus` goes out of scope and ends the daemon.
    QDBusConnection::disconnectFromBus(QStringLiteral("probe"));
    QDBusConnection::disconnectFromBus(QStringLiteral("firewalld-stand-in"));
}

}  // namespace
