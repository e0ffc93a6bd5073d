// The firewall finding of kestrone doctor: from the probe's judgement of a ruleset (nft -j
// output as nft prints it) or of a firewalld zone, the rule or zone that drops the boards'
// answers and the command that lets them in.
#include "Cli/CliDoctorFirewall.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

namespace {

// An inet filter table with the chains and rules given as nft -j items.
QByteArray Ruleset(const char* items)
{
    return QByteArray(R"({"nftables": [{"table": {"family": "inet", "name": "filter", "handle": 1}}, )") + items + "]}";
}

// With this chain a packet that no rule decides is let in, so a finding can only come from a rule.
const char kInputAccept[] = R"({"chain": {"family": "inet", "table": "filter", "name": "input", "handle": 2,
    "type": "filter", "hook": "input", "prio": 0, "policy": "accept"}})";
// Here a packet that reaches the end of the chain is dropped without any rule, so there is no
// handle to name or to insert before.
const char kInputDrop[] = R"({"chain": {"family": "inet", "table": "filter", "name": "input", "handle": 2,
    "type": "filter", "hook": "input", "prio": 0, "policy": "drop"}})";
// It accepts only what comes in on lo, so it must not count as letting in the answers of boards on
// the network.
const char kLoopbackAccept[] = R"({"rule": {"family": "inet", "table": "filter", "chain": "input", "handle": 4,
    "expr": [{"match": {"op": "==", "left": {"meta": {"key": "iif"}}, "right": "lo"}}, {"accept": null}]}})";

TEST(DoctorFirewall, NamesTheNftablesRuleOrPolicyAndInsertsTheAcceptBeforeIt)
{
    const struct {
        QByteArray ruleset;
        const char* subject;
        const char* fix;
        const char* why;
    } cases[] = {
        {Ruleset((std::string(kInputAccept) + ", " + kLoopbackAccept + R"(, {"rule": {"family": "inet",
            "table": "filter", "chain": "input", "handle": 7, "expr": [{"match": {"op": "==", "left":
            {"payload": {"protocol": "udp", "field": "sport"}}, "right": 3289}}, {"drop": null}]}})")
                     .c_str()),
         "rule 7 of chain inet filter input", "nft insert rule inet filter input position 7 udp sport 3289 accept",
         "a rule that drops: the accept goes before it"},
        {Ruleset((std::string(kInputDrop) + ", " + kLoopbackAccept).c_str()), "drop policy of chain inet filter input",
         "nft insert rule inet filter input udp sport 3289 accept", "the policy drops: the accept goes first"},
        {Ruleset((std::string(R"({"chain": {"family": "inet", "table": "filter", "name": "blocked", "handle": 1}}, )") +
                  kInputAccept + R"(, {"rule": {"family": "inet", "table": "filter", "chain": "blocked", "handle": 3,
            "expr": [{"match": {"op": "==", "left": {"meta": {"key": "l4proto"}}, "right": "udp"}},
            {"drop": null}]}}, {"rule": {"family": "inet", "table": "filter", "chain": "input", "handle": 5,
            "expr": [{"jump": {"target": "blocked"}}]}})")
                     .c_str()),
         "rule 3 of chain inet filter blocked", "nft insert rule inet filter blocked position 3 udp sport 3289 accept",
         "dropped in a chain jumped to: the accept goes there, where it ends the search"},
    };
    for (const auto& c : cases) {
        const auto finding = cli::FirewallFinding(kestrone::JudgeNftablesRuleset(c.ruleset));
        ASSERT_TRUE(finding) << c.why;
        EXPECT_EQ(finding->check, "firewall") << c.why;
        EXPECT_EQ(finding->subject, c.subject) << c.why;
        EXPECT_EQ(finding->fix, c.fix) << c.why;
        EXPECT_EQ(finding->show.rfind("nft -a list chain inet filter ", 0), 0u) << finding->show;
    }
    EXPECT_FALSE(cli::FirewallFinding(kestrone::JudgeNftablesRuleset(Ruleset(kInputAccept))))
        << "a ruleset that lets the answers in is no finding";
}

// JSON numbers that no packet field holds (beyond 64 bits): the judgement reads them without
// overflowing, and where the packet's fate is plain it says so.
TEST(DoctorFirewall, NumbersBeyondEveryFieldAreJudgedWithoutOverflow)
{
    const auto rule = [](const char* op, const char* right, const char* verdict) {
        return std::string(R"({"rule": {"family": "inet", "table": "filter", "chain": "input", "handle": 7, "expr":
            [{"match": {"op": ")") +
               op + R"(", "left": {"payload": {"protocol": "udp", "field": "sport"}}, "right": )" + right +
               R"(}}, {")" + verdict + R"(": null}]}})";
    };
    const struct {
        const char* policy;
        std::string rule;
        const char* why;
    } cases[] = {
        {kInputDrop, rule("!=", "1e90", "accept"), "no port is 1e90: the accept takes every reply"},
        {kInputAccept, rule("==", "1e90", "drop"), "no port is 1e90: nothing is dropped"},
        {kInputDrop, rule("==", R"({"range": [-1e90, 1e90]})", "accept"), "a range beyond every port holds them all"},
        {kInputDrop, rule("!=", R"({"set": [1e90, 7]})", "accept"), "a set with a number beyond every port"},
        {kInputDrop, rule("<", "1e90", "accept"), "every port is less"},
        {kInputDrop, rule(">", "-1e90", "accept"), "every port is greater"},
        {kInputDrop, rule("<=", "18446744073709551616", "accept"), "2^64, just beyond 64 bits"},
    };
    for (const auto& c : cases) {
        const kestrone::HostFirewallResult result =
            kestrone::JudgeNftablesRuleset(Ruleset((std::string(c.policy) + ", " + c.rule).c_str()));
        EXPECT_FALSE(result.bWarningDue) << c.why << ": " << result.strReason.toStdString();
    }
}

// Chains that jump to the next one several times over the kernel's 16 levels (a ruleset nft
// loads): the judgement follows each chain once per level instead of every path, so it ends
// at once. Run in a child process that an alarm ends if it does not.
TEST(DoctorFirewall, ChainsJumpedToOverAndOverAreJudgedInTime)
{
    std::string items = kInputDrop;
    int handle = 10;
    for (int level = 0; level < 16; ++level) {
        const std::string from = level ? "c" + std::to_string(level) : std::string("input");
        const std::string to = "c" + std::to_string(level + 1);
        items += R"(, {"chain": {"family": "inet", "table": "filter", "name": ")" + to + R"(", "handle": 1}})";
        for (int jump = 0; jump < 4; ++jump)
            items += R"(, {"rule": {"family": "inet", "table": "filter", "chain": ")" + from + R"(", "handle": )" +
                     std::to_string(++handle) + R"(, "expr": [{"jump": {"target": ")" + to + R"("}}]}})";
    }
    const QByteArray ruleset = Ruleset(items.c_str());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ::alarm(20);
            const auto result = kestrone::JudgeNftablesRuleset(ruleset);
            std::exit(result.bWarningDue && result.nRuleHandle == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << "the drop policy of input is named, in time";
}

TEST(DoctorFirewall, FirewalldAndUfwGetTheirOwnException)
{
    kestrone::FirewalldZone zone;
    zone.strName = QStringLiteral("public");
    zone.strTarget = QStringLiteral("default");
    const auto firewalld = cli::FirewallFinding(kestrone::JudgeFirewalldZone(zone));
    ASSERT_TRUE(firewalld);
    EXPECT_EQ(firewalld->subject, "zone public");
    EXPECT_EQ(firewalld->fix,
              "firewall-cmd --permanent --zone=public --add-source-port=3289/udp && firewall-cmd --reload");

    zone.strName = QStringLiteral("shop; reboot");  // a name from the system is quoted, never run
    EXPECT_EQ(cli::FirewallFinding(kestrone::JudgeFirewalldZone(zone))->fix,
              "firewall-cmd --permanent '--zone=shop; reboot' --add-source-port=3289/udp && firewall-cmd --reload");

    const kestrone::HostFirewallResult ufw{true, QStringLiteral("ufw"), QStringLiteral("ufw: enabled ...")};
    EXPECT_EQ(cli::FirewallFinding(ufw)->fix, "ufw allow proto udp from any port 3289");
    EXPECT_FALSE(cli::FirewallFinding({false, QStringLiteral("ufw"), QStringLiteral("ufw: not enabled")}));
}

}  // namespace
