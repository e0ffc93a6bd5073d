// The firewall finding of kestrone doctor: from the probe's judgement of a ruleset (nft -j
// output as nft prints it) or of a firewalld zone, the rule or zone that drops the boards'
// answers and the command that lets them in.
#include "CliDoctorFirewall.h"

#include <gtest/gtest.h>

namespace {

// An inet filter table with the chains and rules given as nft -j items.
QByteArray Ruleset(const char* items)
{
    return QByteArray(R"({"nftables": [{"table": {"family": "inet", "name": "filter", "handle": 1}}, )") + items +
           "]}";
}

const char kInputAccept[] = R"({"chain": {"family": "inet", "table": "filter", "name": "input", "handle": 2,
    "type": "filter", "hook": "input", "prio": 0, "policy": "accept"}})";
const char kInputDrop[] = R"({"chain": {"family": "inet", "table": "filter", "name": "input", "handle": 2,
    "type": "filter", "hook": "input", "prio": 0, "policy": "drop"}})";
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
         "rule 3 of chain inet filter blocked",
         "nft insert rule inet filter blocked position 3 udp sport 3289 accept",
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

    const kestrone::HostFirewallResult ufw {true, QStringLiteral("ufw"), QStringLiteral("ufw: enabled ...")};
    EXPECT_EQ(cli::FirewallFinding(ufw)->fix, "ufw allow proto udp from any port 3289");
    EXPECT_FALSE(cli::FirewallFinding({false, QStringLiteral("ufw"), QStringLiteral("ufw: not enabled")}));
}

}  // namespace
