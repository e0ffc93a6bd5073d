// Whether the host's firewall would drop the replies to the device search, so that the main
// window can warn (string entry 20040) while it opens.
//
// The replies in question: UDP from source port 3289 (the devices' port) to an ephemeral port
// of this host, in answer to a broadcast. A stateful firewall does not let them through as
// "established": connection tracking cannot match a reply from a device's own address to a
// request sent to a broadcast address, so the reply is a new packet and meets the firewall's
// rules for unsolicited input.
//
// Only what this user may read is read, and every probe that cannot find out gives no
// warning:
// - firewalld over the system bus (org.fedoraproject.FirewallD1): running, its default zone's
//   target, and whether that zone accepts UDP from source port 3289: a source port of the zone
//   or of one of its services, a udp port range of theirs that holds the whole ephemeral range,
//   the whole udp protocol, or a rich rule with that source port that accepts;
// - ufw: ENABLED in /etc/ufw/ufw.conf and DEFAULT_INPUT_POLICY in /etc/default/ufw, and, where
//   readable (root), the user rules in /etc/ufw/user.rules for an exception;
// - as root only, the nftables ruleset (`nft -j list ruleset`, run without a shell): a warning
//   when an input-hook base chain of the ip or inet family drops or rejects such a packet,
//   by a rule or by its drop policy, and no rule before that may accept it.
//
// Thread: any; each call is independent and blocks for at most a few seconds (D-Bus and nft
// time-outs).
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QString>
#include <QStringList>

namespace kestrone {

// The replies the probe asks about: from the devices' port to the search socket's ephemeral
// port, which Linux takes from its default local port range.
constexpr int kReplySourcePort = 3289;
constexpr int kEphemeralPortLow = 32768;
constexpr int kEphemeralPortHigh = 60999;

struct HostFirewallResult {
    bool bWarningDue = false;
    QString strFirewall;  // "firewalld", "ufw" or "nftables"; empty when none was found active
    QString strReason;    // one line for the debugger output and diagnostics
    // Where a warning's replies are dropped, for the command that lets them in: firewalld's
    // default zone; the nftables chain and the handle of the rule that drops them (0 when it is
    // the chain's drop policy).
    QString strZone{};
    QString strChainFamily{}, strChainTable{}, strChainName{};
    qint64 nRuleHandle = 0;
};

// Every probe in the order above; the first that finds a warning due decides. Without one,
// the reason lists what each probe found ("firewalld: not running; ufw: not enabled; ...").
HostFirewallResult CheckHostFirewall();

// The probes one by one.
HostFirewallResult ProbeFirewalld(const QDBusConnection& bus);
HostFirewallResult ProbeUfw(const QString& confFile = QStringLiteral("/etc/ufw/ufw.conf"),
                            const QString& defaultsFile = QStringLiteral("/etc/default/ufw"),
                            const QString& userRulesFile = QStringLiteral("/etc/ufw/user.rules"));
// command: the program and its arguments that print the ruleset as JSON; empty means nft from
// the system folders (/usr/sbin, /sbin, /usr/bin, /bin; never $PATH) with "-j list ruleset".
// Runs only as root, since nobody else may read the ruleset.
HostFirewallResult ProbeNftables(const QStringList& command = {});

// The judgements the probes make, on what they read.
struct FirewalldZone {
    QString strName;
    QString strTarget;  // "default", "ACCEPT", "DROP", "REJECT" or "%%REJECT%%"
    // (port or "from-to", protocol), the zone's own and its services'
    QList<QPair<QString, QString>> sourcePorts;
    QList<QPair<QString, QString>> ports;  // destination ports, the zone's own and its services'
    QStringList protocols;
    QStringList richRules;
};
HostFirewallResult JudgeFirewalldZone(const FirewalldZone& zone);
HostFirewallResult JudgeNftablesRuleset(const QByteArray& json);

}  // namespace kestrone
