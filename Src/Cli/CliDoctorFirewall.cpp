/*
 * Turns the answer of the host-firewall probe into a finding with a cause, facts and a command
 * that accepts the boards' answers. The commands are text for the user and are not run here.
 * CheckFirewall chooses the probe by network namespace, and FirewallFinding then builds the
 * command for the firewall that the result names. For nftables there are two forms, as its command
 * line does not take every name a chain can have.
 */
#include "Cli/CliDoctorFirewall.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <memory>

#include "Cli/JsonWriter.h"
#include "diagnose/ShellQuote.h"

namespace cli {

using kestrone::diagnose::Finding;
using kestrone::diagnose::ShellCommand;
using kestrone::diagnose::ShellWord;

namespace {

// Matched as a source port in the commands below, because the answers come from this port.
const std::string kPort = std::to_string(kestrone::kReplySourcePort);
const std::string kLost = ": the boards' answers to the search are lost";

std::string Utf8(const QString& text) { return text.toStdString(); }

// Whether nft's command line takes the name as it is: its scanner reads a name only as
// [a-zA-Z_.][a-zA-Z0-9/_.-]* (a quoted one is refused). Such names need no shell quoting.
bool NftCommandLineName(const QString& name)
{
    // \A and \z tie the pattern to the whole name; a plain $ would also let a trailing newline
    // through.
    static const QRegularExpression kName(QStringLiteral("\\A[a-zA-Z_.][a-zA-Z0-9/_.-]*\\z"));
    return kName.match(name).hasMatch();
}

// `nft -j -f -` with one JSON command as its input: JSON carries every name nft can hold.
std::string NftJsonCommand(const char* verb, const char* kind, const JsonObject& object)
{
    // Nests the object as verb, then kind: "insert" and "rule" give
    // {"nftables":[{"insert":{"rule":{...}}}]}. ShellWord makes that one word for the here-string,
    // which needs a shell that has `<<<`, such as bash.
    JsonObject command, list;
    command.Add(kind, object);
    list.Add(verb, command);
    return ShellCommand({"nft", "-j", "-f", "-"}) + " <<<" + ShellWord("{\"nftables\":" + JsonArray({list}) + "}");
}

Finding NftablesFinding(const kestrone::HostFirewallResult& result)
{
    const std::string family = Utf8(result.strChainFamily), table = Utf8(result.strChainTable),
                      chain = Utf8(result.strChainName);
    Finding f;
    f.check = "firewall";
    // A handle of zero means that no single rule drops the answers but the chain's policy does.
    f.subject = (result.nRuleHandle ? "rule " + std::to_string(result.nRuleHandle) : std::string("drop policy")) +
                " of chain " + family + " " + table + " " + chain;
    f.cause = Utf8(result.strReason) + kLost;
    f.facts = {{"firewall", "nftables"},
               {"family", family},
               {"table", table},
               {"chain", chain},
               {"handle", std::to_string(result.nRuleHandle)}};
    // Inserted before the rule that drops (or at the head of a chain whose policy drops), so
    // that the accept comes first.
    if (NftCommandLineName(result.strChainFamily) && NftCommandLineName(result.strChainTable) &&
        NftCommandLineName(result.strChainName)) {
        // The -a option lists rule handles, so the user can find the rule named in the finding.
        f.show = ShellCommand({"nft", "-a", "list", "chain", family, table, chain});
        std::vector<std::string> words = {"nft", "insert", "rule", family, table, chain};
        // Handle 7 adds "position 7", which puts the accept before that rule. Without a position,
        // insert places it at the head of the chain.
        if (result.nRuleHandle)
            words.insert(words.end(), {"position", std::to_string(result.nRuleHandle)});
        words.insert(words.end(), {"udp", "sport", kPort, "accept"});
        f.fix = ShellCommand(words);
        return f;
    }
    // Holds only what both commands share. Each works on a copy, because the chain is called
    // "name" when listing and "chain" when inserting a rule.
    JsonObject where;
    where.Add("family", result.strChainFamily).Add("table", result.strChainTable);
    f.show = NftJsonCommand("list", "chain", JsonObject(where).Add("name", result.strChainName));
    JsonObject rule = where;
    rule.Add("chain", result.strChainName);
    if (result.nRuleHandle)
        rule.Add("handle", int64_t(result.nRuleHandle));  // insert before this rule
    // Two statements in order: match the UDP source port, then accept. The port is spliced in
    // without quotes, so it is a JSON number.
    rule.Raw("expr", R"([{"match":{"op":"==","left":{"payload":{"protocol":"udp","field":"sport"}},"right":)" + kPort +
                         R"(}},{"accept":null}])");
    f.fix = NftJsonCommand("insert", "rule", rule);
    return f;
}

}  // namespace

std::optional<Finding> FirewallFinding(const kestrone::HostFirewallResult& result)
{
    // The summary in CheckFirewall still tells what the probe found in this case.
    if (!result.bWarningDue)
        return std::nullopt;
    const std::string firewall = Utf8(result.strFirewall);
    if (firewall == "nftables")
        return NftablesFinding(result);
    Finding f;
    f.check = "firewall";
    f.cause = Utf8(result.strReason) + kLost;
    f.facts = {{"firewall", firewall}};
    if (firewall == "firewalld") {
        const std::string zone = Utf8(result.strZone);
        f.subject = "zone " + zone;
        // --permanent changes only the stored configuration, so the reload is needed to put it
        // into effect.
        f.fix = ShellCommand({"firewall-cmd", "--permanent", "--zone=" + zone, "--add-source-port=" + kPort + "/udp"}) +
                " && firewall-cmd --reload";
        f.facts.emplace_back("zone", zone);
    } else {
        // Reached for every firewall name other than nftables and firewalld, and answered with a
        // ufw command.
        f.subject = "incoming policy";
        f.fix = ShellCommand({"ufw", "allow", "proto", "udp", "from", "any", "port", kPort});
    }
    return f;
}

FirewallCheck CheckFirewall(std::optional<bool> inInitialNamespace)
{
    // The firewalld probe talks over the system bus, which wants an application object.
    std::unique_ptr<QCoreApplication> application;
    // An application made here lasts until the function returns, so it covers the probe; an
    // existing one is used as it is.
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "kestrone";
        static char* argv[] = {name, nullptr};
        application = std::make_unique<QCoreApplication>(argc, argv);
    }
    FirewallCheck check;
    kestrone::HostFirewallResult result;
    // An unknown namespace counts as the host's, so the full check runs.
    if (inInitialNamespace.value_or(true)) {
        result = kestrone::CheckHostFirewall();
        check.summary = Utf8(result.strReason);
    } else {
        result = kestrone::ProbeNftables();
        check.summary = "firewalld, ufw: not this network namespace's; " + Utf8(result.strReason);
    }
    // At most one finding is added, as the probe gives a single result.
    if (auto finding = FirewallFinding(result))
        check.findings.push_back(std::move(*finding));
    return check;
}

}  // namespace cli
