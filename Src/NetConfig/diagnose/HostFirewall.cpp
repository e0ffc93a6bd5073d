/*
 * Judges whether a host firewall would drop UDP replies that come from kReplySourcePort to an
 * ephemeral port. CheckHostFirewall runs three probes in turn, and the first warning wins:
 * firewalld is asked over D-Bus, ufw is read from its files, nftables from nft's output. A
 * firewall that is absent, or whose main settings cannot be read, gives no warning but a reason.
 * Accept rules are read generously, yet a destination port range counts only when it holds the
 * whole ephemeral range. The calls block, so they belong on a worker thread.
 */
#include "diagnose/HostFirewall.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <optional>

#include <unistd.h>

namespace kestrone {

namespace {

constexpr int kDBusTimeoutMs = 2000;
// Used separately for the start, the reading and the wait after a kill, so a hanging nft can hold
// the probe for up to about 15 seconds.
constexpr int kNftTimeoutMs = 5000;
constexpr qint64 kMaxConfigBytes = 1 << 20;
constexpr qint64 kMaxRulesetBytes = 64 << 20;

const QString kFirewalldService = QStringLiteral("org.fedoraproject.FirewallD1");
const QString kFirewalldPath = QStringLiteral("/org/fedoraproject/FirewallD1");
const QString kFirewalldZoneInterface = QStringLiteral("org.fedoraproject.FirewallD1.zone");

// The reason matters even without a warning, because CheckHostFirewall joins the reasons of its
// probes.
HostFirewallResult NoWarning(const QString& reason, const QString& firewall = {}) { return {false, firewall, reason}; }

// A port text as firewalld and iptables write them: "3289", "3000-4000" or "3000:4000".
std::optional<std::pair<int, int>> PortRange(const QString& text)
{
    // "3000:4000" gives {3000, 4000} and "3289" gives {3289, 3289}; three parts, or a bound that
    // is not a number, give nullopt. Reversed bounds are not refused, but no port lies between
    // them.
    const QStringList bounds = text.trimmed().split(QRegularExpression(QStringLiteral("[-:]")));
    bool okLow = false, okHigh = false;
    const int low = bounds.value(0).toInt(&okLow);
    const int high = bounds.size() == 2 ? bounds[1].toInt(&okHigh) : low;
    if (bounds.size() > 2 || !okLow || (bounds.size() == 2 && !okHigh))
        return std::nullopt;
    return std::pair{low, high};
}

bool PortTextCovers(const QString& text, int port)
{
    const auto range = PortRange(text);
    return range && range->first <= port && port <= range->second;
}

// The replies go to some port of the ephemeral range: only a range that holds all of it
// surely lets them in.
bool PortTextCoversEphemeral(const QString& text)
{
    const auto range = PortRange(text);
    return range && range->first <= kEphemeralPortLow && kEphemeralPortHigh <= range->second;
}

std::optional<QVariant> CallFirewalld(const QDBusConnection& bus, const QString& interface, const QString& method,
                                      const QVariantList& arguments = {})
{
    QDBusMessage call = QDBusMessage::createMethodCall(kFirewalldService, kFirewalldPath, interface, method);
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kDBusTimeoutMs);
    // An error, a timeout and a reply without arguments all become nullopt, so callers have one
    // failure to handle. Of a longer reply only the first argument counts.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst();
}

QList<QPair<QString, QString>> PortPairs(const QVariant& value)
{
    QList<QPair<QString, QString>> pairs;
    if (!value.canConvert<QDBusArgument>())
        return pairs;
    const QDBusArgument argument = value.value<QDBusArgument>();
    // Checked before reading, since an argument of another shape cannot be taken apart as pairs of
    // strings; it yields an empty list.
    if (argument.currentSignature() != QLatin1String("a(ss)"))
        return pairs;
    argument.beginArray();
    while (!argument.atEnd()) {
        QString port, protocol;
        argument.beginStructure();
        argument >> port >> protocol;
        argument.endStructure();
        pairs.append({port, protocol});
    }
    argument.endArray();
    return pairs;
}

QStringList Strings(const QVariant& value)
{
    // QtDBus may deliver a string array as a ready QStringList or still packed in a QDBusArgument,
    // so both forms are read.
    if (value.canConvert<QDBusArgument>()) {
        QStringList list;
        value.value<QDBusArgument>() >> list;
        return list;
    }
    return value.toStringList();
}

// KEY=VALUE lines of a shell-style configuration file, quotes removed; "#" starts a comment.
QHash<QString, QString> ReadAssignments(const QString& path, bool& readable)
{
    QHash<QString, QString> values;
    QFile file(path);
    readable = file.open(QIODevice::ReadOnly);
    if (!readable)
        return values;
    const QByteArray content = file.read(kMaxConfigBytes);
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        const int equals = line.indexOf(QLatin1Char('='));
        if (line.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        QString value = line.mid(equals + 1).trimmed();
        // Quotes go only as a matching pair: "DROP" becomes DROP, while a lone quote character
        // stays.
        if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith(QLatin1Char('\''))) &&
            value.endsWith(value.front()))
            value = value.mid(1, value.size() - 2);
        values.insert(line.left(equals).trimmed(), value);
    }
    return values;
}

// Whether one ufw user rule ("-A ufw-user-input ... -j ACCEPT") may let the reply in.
bool UfwRuleMayAccept(const QString& line)
{
    const QStringList words = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2 || words[0] != QLatin1String("-A") || words[1] != QLatin1String("ufw-user-input") ||
        !line.contains(QLatin1String("-j ACCEPT")))
        return false;
    // Moves one word at a time, so each word is tried as an option with the next one as its value.
    // The tests can only rule a line out; an option unknown here leaves it counting as an accept.
    for (int i = 2; i + 1 < words.size(); ++i) {
        const QString& option = words[i];
        const QString& value = words[i + 1];
        if (option == QLatin1String("-p") && value != QLatin1String("udp") && value != QLatin1String("all"))
            return false;
        if (option == QLatin1String("--sport") || option == QLatin1String("--sports")) {
            const QStringList ports = value.split(QLatin1Char(','));
            if (std::none_of(ports.begin(), ports.end(),
                             [](const QString& p) { return PortTextCovers(p, kReplySourcePort); }))
                return false;
        }
        if (option == QLatin1String("--dport") || option == QLatin1String("--dports")) {
            // One single part must hold the whole ephemeral range; parts that cover it only
            // together do not count.
            const QStringList ports = value.split(QLatin1Char(','));
            if (std::none_of(ports.begin(), ports.end(), PortTextCoversEphemeral))
                return false;
        }
        if (option == QLatin1String("-i") && value == QLatin1String("lo"))
            return false;
    }
    return true;  // possibly limited by source address: it may accept the reply
}

QString FindNft()
{
    for (const char* folder : {"/usr/sbin", "/sbin", "/usr/bin", "/bin"}) {
        const QString path = QString::fromLatin1(folder) + QStringLiteral("/nft");
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return {};
}

}  // namespace

// Tries the ways in which a zone could let the replies in and returns at the first that fits, so
// the order also decides which reason is reported when several do. Only a zone that fits none gets
// the warning. The verdict rests on the struct alone, so it needs no running firewalld.
HostFirewallResult JudgeFirewalldZone(const FirewalldZone& zone)
{
    const QString name = QStringLiteral("firewalld");
    if (zone.strTarget == QLatin1String("ACCEPT"))
        return NoWarning(QStringLiteral("firewalld: default zone '%1' accepts everything").arg(zone.strName), name);
    // An open source port is enough by itself, because the replies come from that port whatever
    // port they go to.
    for (const auto& [port, protocol] : zone.sourcePorts)
        if (protocol == QLatin1String("udp") && PortTextCovers(port, kReplySourcePort))
            return NoWarning(QStringLiteral("firewalld: default zone '%1' accepts UDP from source port %2")
                                 .arg(zone.strName)
                                 .arg(kReplySourcePort),
                             name);
    for (const auto& [port, protocol] : zone.ports)
        if (protocol == QLatin1String("udp") && PortTextCoversEphemeral(port))
            return NoWarning(
                QStringLiteral("firewalld: default zone '%1' accepts UDP to every ephemeral port").arg(zone.strName),
                name);
    if (zone.protocols.contains(QLatin1String("udp")))
        return NoWarning(QStringLiteral("firewalld: default zone '%1' accepts all UDP").arg(zone.strName), name);
    // A rich rule with that source port and an accept: read loosely, so that any such rule
    // (whatever its addresses) counts as an exception.
    static const QRegularExpression sourcePortRule(
        QStringLiteral("source-port\\s+port=\"?([0-9]+(?:-[0-9]+)?)\"?\\s+protocol=\"?udp\"?.*\\baccept\\b"));
    // A rule with source-port port="3289" protocol="udp" accept yields the captured text 3289, and
    // one with port="3000-4000" the range; PortTextCovers judges both.
    for (const QString& rule : zone.richRules) {
        const auto found = sourcePortRule.match(rule);
        if (found.hasMatch() && PortTextCovers(found.captured(1), kReplySourcePort))
            return NoWarning(QStringLiteral("firewalld: a rich rule of zone '%1' accepts UDP from source port %2")
                                 .arg(zone.strName)
                                 .arg(kReplySourcePort),
                             name);
    }
    HostFirewallResult warning{true, name,
                               QStringLiteral("firewalld: default zone '%1' (target %2) has no exception for UDP "
                                              "from source port %3, and replies to a broadcast are not tracked as "
                                              "established")
                                   .arg(zone.strName, zone.strTarget)
                                   .arg(kReplySourcePort)};
    warning.strZone = zone.strName;
    return warning;
}

// Collects the default zone's settings over the given bus and hands them to JudgeFirewalldZone.
// Other zones, such as one bound to a particular interface, are not looked at. A step that fails
// returns without a warning, since a setting that could not be read might be the very exception
// that lets the replies in.
HostFirewallResult ProbeFirewalld(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return NoWarning(QStringLiteral("firewalld: no system bus"));
    if (!bus.interface()->isServiceRegistered(kFirewalldService).value())
        return NoWarning(QStringLiteral("firewalld: not running"));

    QDBusMessage stateCall = QDBusMessage::createMethodCall(
        kFirewalldService, kFirewalldPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    stateCall.setArguments({kFirewalldService, QStringLiteral("state")});
    const QDBusMessage stateReply = bus.call(stateCall, QDBus::Block, kDBusTimeoutMs);
    // Properties.Get wraps the value in a variant, which has to be unwrapped. A failed call leaves
    // the state empty, which then counts as not running.
    const QString state = stateReply.type() == QDBusMessage::ReplyMessage && !stateReply.arguments().isEmpty()
                              ? stateReply.arguments().constFirst().value<QDBusVariant>().variant().toString()
                              : QString();
    if (state != QLatin1String("RUNNING"))
        return NoWarning(QStringLiteral("firewalld: state '%1', not running").arg(state));

    const auto defaultZone = CallFirewalld(bus, kFirewalldService, QStringLiteral("getDefaultZone"));
    if (!defaultZone || defaultZone->toString().isEmpty())
        return NoWarning(QStringLiteral("firewalld: default zone not readable"), QStringLiteral("firewalld"));
    FirewalldZone zone;
    zone.strName = defaultZone->toString();
    const auto settings =
        CallFirewalld(bus, kFirewalldZoneInterface, QStringLiteral("getZoneSettings2"), {zone.strName});
    if (!settings || !settings->canConvert<QDBusArgument>())
        return NoWarning(QStringLiteral("firewalld: settings of zone '%1' not readable").arg(zone.strName),
                         QStringLiteral("firewalld"));
    QVariantMap values;
    settings->value<QDBusArgument>() >> values;
    zone.strTarget = values.value(QStringLiteral("target")).toString();
    if (zone.strTarget.isEmpty())
        return NoWarning(QStringLiteral("firewalld: target of zone '%1' not readable").arg(zone.strName),
                         QStringLiteral("firewalld"));
    zone.sourcePorts = PortPairs(values.value(QStringLiteral("source_ports")));
    zone.ports = PortPairs(values.value(QStringLiteral("ports")));
    zone.protocols = Strings(values.value(QStringLiteral("protocols")));
    zone.richRules = Strings(values.value(QStringLiteral("rules_str")));
    // A service's ports and protocols are let in as the zone's own are.
    for (const QString& service : Strings(values.value(QStringLiteral("services")))) {
        const auto serviceSettings =
            CallFirewalld(bus, kFirewalldService, QStringLiteral("getServiceSettings2"), {service});
        // One unreadable service ends the probe: it might open the port the replies need, and a
        // warning would then be false.
        if (!serviceSettings || !serviceSettings->canConvert<QDBusArgument>())
            return NoWarning(
                QStringLiteral("firewalld: service '%1' of zone '%2' not readable").arg(service, zone.strName),
                QStringLiteral("firewalld"));
        QVariantMap serviceValues;
        serviceSettings->value<QDBusArgument>() >> serviceValues;
        zone.sourcePorts += PortPairs(serviceValues.value(QStringLiteral("source_ports")));
        zone.ports += PortPairs(serviceValues.value(QStringLiteral("ports")));
        zone.protocols += Strings(serviceValues.value(QStringLiteral("protocols")));
    }
    return JudgeFirewalldZone(zone);
}

// Reads three files in turn and stops as soon as one settles the matter: whether ufw is on, its
// incoming policy, the user's exceptions. Unlike the first two, an unreadable rules file does not
// end in silence; the policy alone then gives the warning, and its text says that the rules could
// not be read.
HostFirewallResult ProbeUfw(const QString& confFile, const QString& defaultsFile, const QString& userRulesFile)
{
    bool readable = false;
    const auto conf = ReadAssignments(confFile, readable);
    if (!readable)
        return NoWarning(QStringLiteral("ufw: not installed"));
    if (conf.value(QStringLiteral("ENABLED")).compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0)
        return NoWarning(QStringLiteral("ufw: not enabled"));
    const auto defaults = ReadAssignments(defaultsFile, readable);
    const QString policy = defaults.value(QStringLiteral("DEFAULT_INPUT_POLICY")).toUpper();
    if (!readable || policy.isEmpty())
        return NoWarning(QStringLiteral("ufw: enabled, incoming policy not readable"), QStringLiteral("ufw"));
    if (policy == QLatin1String("ACCEPT"))
        return NoWarning(QStringLiteral("ufw: enabled, incoming policy ACCEPT"), QStringLiteral("ufw"));

    QFile rules(userRulesFile);
    QString exceptions = QStringLiteral("its rules are not readable by this user");
    if (rules.open(QIODevice::ReadOnly)) {
        // simplified() turns tabs and runs of blanks into single spaces, so that the word split
        // and the search for "-j ACCEPT" do not depend on the spacing.
        for (const QByteArray& line : rules.read(kMaxConfigBytes).split('\n'))
            if (UfwRuleMayAccept(QString::fromUtf8(line).simplified()))
                return NoWarning(QStringLiteral("ufw: enabled, a user rule may accept UDP from source port %1")
                                     .arg(kReplySourcePort),
                                 QStringLiteral("ufw"));
        exceptions = QStringLiteral("no user rule accepts UDP from source port %1").arg(kReplySourcePort);
    }
    return {true, QStringLiteral("ufw"),
            QStringLiteral("ufw: enabled with incoming policy %1, %2; replies to a broadcast are not tracked as "
                           "established")
                .arg(policy, exceptions)};
}

// Runs nft and passes its output to JudgeNftablesRuleset. A command given by the caller replaces
// the default one; its first word is the program and the rest are the arguments.
HostFirewallResult ProbeNftables(const QStringList& command)
{
    if (::geteuid() != 0)
        return NoWarning(QStringLiteral("nftables: the ruleset is readable by root only"));
    QStringList argv = command;
    if (argv.isEmpty()) {
        const QString nft = FindNft();
        if (nft.isEmpty())
            return NoWarning(QStringLiteral("nftables: nft not installed"));
        argv = {nft, QStringLiteral("-j"), QStringLiteral("list"), QStringLiteral("ruleset")};
    }
    QProcess process;
    process.setProgram(argv.takeFirst());
    process.setArguments(argv);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(kNftTimeoutMs))
        return NoWarning(QStringLiteral("nftables: nft could not be started"));
    // Read as it comes, so that a large ruleset cannot fill the pipe and stall nft.
    QByteArray output;
    // One deadline for the whole loop: each wait gets just the time that remains, so output that
    // trickles in cannot stretch it.
    const QDeadlineTimer deadline(kNftTimeoutMs);
    while (!deadline.hasExpired() && output.size() <= kMaxRulesetBytes) {
        // A false return alone does not end the loop, as it may be a timeout; only with the
        // process gone is there nothing more to wait for.
        if (!process.waitForReadyRead(static_cast<int>(deadline.remainingTime())) &&
            process.state() == QProcess::NotRunning)
            break;
        output += process.readAllStandardOutput();
    }
    // Still running means that the deadline passed or the output grew beyond 67,108,864 bytes; the
    // part read so far is dropped unjudged.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(kNftTimeoutMs);
        return NoWarning(QStringLiteral("nftables: nft did not finish in time, or printed too much"));
    }
    // Picks up what arrived between the last read and the exit.
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return NoWarning(QStringLiteral("nftables: nft failed"));
    return JudgeNftablesRuleset(output);
}

// Returns the first warning and skips the probes after it. Without one, the reasons come back
// joined by "; " and no firewall is named.
HostFirewallResult CheckHostFirewall()
{
    QStringList findings;
    // The plus sign turns each lambda into a plain function pointer, which gives the list one
    // element type; the wrappers also let ProbeUfw and ProbeNftables use their default arguments.
    for (const auto& probe : {+[] { return ProbeFirewalld(QDBusConnection::systemBus()); }, +[] { return ProbeUfw(); },
                              +[] { return ProbeNftables(); }}) {
        HostFirewallResult result = probe();
        if (result.bWarningDue)
            return result;
        findings << result.strReason;
    }
    return NoWarning(findings.join(QStringLiteral("; ")));
}

}  // namespace kestrone
