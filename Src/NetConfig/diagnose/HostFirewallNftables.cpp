// The nftables judgement: follows one packet, a reply to the search, through the ruleset's
// input-hook chains as the kernel would, as far as the ruleset can be read without knowing the
// packet's addresses. Where a rule's match depends on what cannot be known here (addresses,
// interface names other than lo, named sets, iptables-compat expressions), the answer is
// "maybe": a maybe-accept ends the chain's judgement without a warning, a maybe-drop is passed
// over (if the packet goes on to be dropped anyway, it is dropped either way).
#include "diagnose/HostFirewall.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace kestrone {

namespace {

constexpr int kMaxChainDepth = 16;

enum class Tri { No, Yes, Maybe };

Tri Not(Tri t) { return t == Tri::Yes ? Tri::No : t == Tri::No ? Tri::Yes : Tri::Maybe; }

// A value the packet has for one expression: a number range [low, high] (one number when
// equal; a range when the value is only known to lie in it) and names it goes by.
struct PacketValue {
    long long low = -1;
    long long high = -1;
    QStringList names;
};

struct Interval {
    long long low;
    long long high;
};

// A JSON number as a packet field's value: a whole number within 64 bits (Qt checks the
// range), nullopt for anything else. nft prints no other for a field; a number beyond that
// (1e90) or a fraction is a shape this judgement does not read.
std::optional<long long> FieldNumber(const QJsonValue& value)
{
    constexpr qint64 kNotWhole = std::numeric_limits<qint64>::min();
    const qint64 number = value.isDouble() ? value.toInteger(kNotWhole) : kNotWhole;
    if (number == kNotWhole)
        return std::nullopt;
    return number;
}

// What one element of a match's right-hand side covers, as number intervals and names.
// Returns false for shapes this judgement does not read (prefixes, concatenations, named sets).
bool CollectElement(const QJsonValue& element, std::vector<Interval>& numbers, QStringList& names)
{
    if (element.isDouble()) {
        const std::optional<long long> n = FieldNumber(element);
        if (!n)
            return false;
        numbers.push_back({*n, *n});
        return true;
    }
    if (element.isString()) {
        const QString text = element.toString();
        if (text.startsWith(QLatin1Char('@')))
            return false;  // a named set: its elements are elsewhere
        names << text;
        return true;
    }
    if (element.isArray()) {  // a flag list such as ct state established,related
        for (const QJsonValue& item : element.toArray())
            if (!CollectElement(item, numbers, names))
                return false;
        return true;
    }
    const QJsonObject object = element.toObject();
    if (object.contains(QLatin1String("set"))) {
        const QJsonValue set = object.value(QLatin1String("set"));
        if (!set.isArray())
            return CollectElement(set, numbers, names);
        for (const QJsonValue& item : set.toArray())
            if (!CollectElement(item, numbers, names))
                return false;
        return true;
    }
    if (object.contains(QLatin1String("range"))) {
        const QJsonArray bounds = object.value(QLatin1String("range")).toArray();
        const std::optional<long long> low = bounds.size() == 2 ? FieldNumber(bounds[0]) : std::nullopt;
        const std::optional<long long> high = bounds.size() == 2 ? FieldNumber(bounds[1]) : std::nullopt;
        if (!low || !high)
            return false;
        numbers.push_back({*low, *high});
        return true;
    }
    if (object.contains(QLatin1String("elem")))  // an element with a timeout or a counter
        return CollectElement(object.value(QLatin1String("elem")).toObject().value(QLatin1String("val")), numbers,
                              names);
    return false;
}

// Whether the packet's value lies in the right-hand side.
Tri Contains(const QJsonValue& right, const PacketValue& value)
{
    std::vector<Interval> numbers;
    QStringList names;
    if (!CollectElement(right, numbers, names))
        return Tri::Maybe;
    for (const QString& name : names)
        if (value.names.contains(name))
            return Tri::Yes;
    if (value.low < 0)
        return Tri::No;  // the value goes by names only, and none matched
    bool overlaps = false;
    for (const Interval& interval : numbers) {
        const long long low = std::max(interval.low, value.low);
        const long long high = std::min(interval.high, value.high);
        if (low > high)
            continue;
        if (low == value.low && high == value.high)
            return Tri::Yes;
        overlaps = true;
    }
    // Part of the packet's range: it may or may not match.
    return overlaps ? Tri::Maybe : Tri::No;
}

// What the packet has for the left side of a match. `notOfThisKind` is set when the
// expression belongs to a header the packet does not carry (tcp, icmp, ip6, ...): the match
// then fails whatever the operator.
std::optional<PacketValue> ValueOf(const QJsonObject& left, bool& notOfThisKind)
{
    notOfThisKind = false;
    if (left.contains(QLatin1String("payload"))) {
        const QJsonObject payload = left.value(QLatin1String("payload")).toObject();
        const QString protocol = payload.value(QLatin1String("protocol")).toString();
        const QString field = payload.value(QLatin1String("field")).toString();
        if (protocol == QLatin1String("udp") || protocol == QLatin1String("th")) {
            if (field == QLatin1String("sport"))
                return PacketValue{kReplySourcePort, kReplySourcePort, {}};
            if (field == QLatin1String("dport"))
                return PacketValue{kEphemeralPortLow, kEphemeralPortHigh, {}};
            return std::nullopt;
        }
        if (protocol == QLatin1String("ip")) {
            if (field == QLatin1String("protocol"))
                return PacketValue{17, 17, {QStringLiteral("udp")}};
            if (field == QLatin1String("version"))
                return PacketValue{4, 4, {}};
            return std::nullopt;
        }
        static const QStringList kOtherHeaders = {"tcp", "icmp", "icmpv6", "ip6",  "sctp", "dccp", "udplite",
                                                  "ah",  "esp",  "comp",   "igmp", "arp",  "gre"};
        notOfThisKind = kOtherHeaders.contains(protocol);
        return std::nullopt;
    }
    if (left.contains(QLatin1String("meta"))) {
        const QString key = left.value(QLatin1String("meta")).toObject().value(QLatin1String("key")).toString();
        if (key == QLatin1String("l4proto"))
            return PacketValue{17, 17, {QStringLiteral("udp")}};
        if (key == QLatin1String("nfproto"))
            return PacketValue{2, 2, {QStringLiteral("ipv4")}};
        if (key == QLatin1String("protocol"))
            return PacketValue{0x0800, 0x0800, {QStringLiteral("ip")}};
        if (key == QLatin1String("pkttype"))  // the reply is addressed to this host
            return PacketValue{0, 0, {QStringLiteral("host"), QStringLiteral("unicast")}};
        return std::nullopt;
    }
    if (left.contains(QLatin1String("ct"))) {
        const QJsonObject ct = left.value(QLatin1String("ct")).toObject();
        if (ct.value(QLatin1String("key")).toString() == QLatin1String("state"))
            return PacketValue{-1, -1, {QStringLiteral("new")}};
        return std::nullopt;
    }
    return std::nullopt;
}

bool IsInterfaceKey(const QJsonObject& left)
{
    const QString key = left.value(QLatin1String("meta")).toObject().value(QLatin1String("key")).toString();
    return key == QLatin1String("iifname") || key == QLatin1String("iif");
}

Tri CompareNumbers(const QString& op, const PacketValue& value, const QJsonValue& right)
{
    const std::optional<long long> number = FieldNumber(right);
    if (!number || value.low < 0)
        return Tri::Maybe;
    const long long n = *number;
    auto judge = [](bool all, bool none) { return all ? Tri::Yes : none ? Tri::No : Tri::Maybe; };
    if (op == QLatin1String("<"))
        return judge(value.high < n, value.low >= n);
    if (op == QLatin1String("<="))
        return judge(value.high <= n, value.low > n);
    if (op == QLatin1String(">"))
        return judge(value.low > n, value.high <= n);
    if (op == QLatin1String(">="))
        return judge(value.low >= n, value.high < n);
    return Tri::Maybe;
}

Tri Match(const QJsonObject& match)
{
    const QJsonObject left = match.value(QLatin1String("left")).toObject();
    const QString op = match.value(QLatin1String("op")).toString();
    const QJsonValue right = match.value(QLatin1String("right"));
    if (IsInterfaceKey(left)) {
        // The reply comes in on a network interface, never on lo; any other name may be it.
        const bool isLoopback = right.isString() && right.toString() == QLatin1String("lo");
        if (!isLoopback)
            return Tri::Maybe;
        return op == QLatin1String("!=") ? Tri::Yes : op == QLatin1String("==") ? Tri::No : Tri::Maybe;
    }
    bool notOfThisKind = false;
    const std::optional<PacketValue> value = ValueOf(left, notOfThisKind);
    if (notOfThisKind)
        return Tri::No;
    if (!value)
        return Tri::Maybe;
    if (op == QLatin1String("==") || op == QLatin1String("in"))
        return Contains(right, *value);
    if (op == QLatin1String("!="))
        return Not(Contains(right, *value));
    return CompareNumbers(op, *value, right);
}

enum class Verdict { None, Accept, Drop, Jump, Goto, Return, Continue, Opaque };

struct RuleOutcome {
    Verdict verdict = Verdict::None;
    Tri applies = Tri::Yes;  // whether the rule's matches hold for the packet
    QString target;          // of a jump or goto
};

std::optional<RuleOutcome> VerdictOf(const QJsonObject& statement)
{
    RuleOutcome outcome;
    if (statement.contains(QLatin1String("accept")))
        outcome.verdict = Verdict::Accept;
    else if (statement.contains(QLatin1String("drop")) || statement.contains(QLatin1String("reject")))
        outcome.verdict = Verdict::Drop;  // a rejected reply is as lost as a dropped one
    else if (statement.contains(QLatin1String("jump")) || statement.contains(QLatin1String("goto"))) {
        const bool isJump = statement.contains(QLatin1String("jump"));
        outcome.verdict = isJump ? Verdict::Jump : Verdict::Goto;
        outcome.target = statement.value(QLatin1String(isJump ? "jump" : "goto"))
                             .toObject()
                             .value(QLatin1String("target"))
                             .toString();
    } else if (statement.contains(QLatin1String("return")))
        outcome.verdict = Verdict::Return;
    else if (statement.contains(QLatin1String("continue")))
        outcome.verdict = Verdict::Continue;
    else if (statement.contains(QLatin1String("queue")))
        outcome.verdict = Verdict::Opaque;  // a user-space program decides
    else
        return std::nullopt;
    return outcome;
}

// A verdict map: the packet's key picks the verdict.
RuleOutcome VerdictMap(const QJsonObject& vmap)
{
    RuleOutcome outcome;
    bool notOfThisKind = false;
    const std::optional<PacketValue> key = ValueOf(vmap.value(QLatin1String("key")).toObject(), notOfThisKind);
    const QJsonValue data = vmap.value(QLatin1String("data")).toObject().value(QLatin1String("set"));
    if (notOfThisKind) {
        outcome.applies = Tri::No;
        return outcome;
    }
    if (!key || !data.isArray()) {
        outcome.verdict = Verdict::Opaque;
        return outcome;
    }
    for (const QJsonValue& pair : data.toArray()) {
        const QJsonArray entry = pair.toArray();
        if (entry.size() != 2)
            continue;
        const Tri hit = Contains(entry[0], *key);
        if (hit == Tri::No)
            continue;
        auto verdict = VerdictOf(entry[1].toObject());
        if (!verdict) {
            outcome.verdict = Verdict::Opaque;
            return outcome;
        }
        verdict->applies = hit;
        return *verdict;
    }
    outcome.applies = Tri::No;  // no element for the packet's key: the map does nothing
    return outcome;
}

RuleOutcome EvaluateRule(const QJsonArray& statements)
{
    RuleOutcome outcome;
    bool opaque = false;
    for (const QJsonValue& item : statements) {
        const QJsonObject statement = item.toObject();
        if (statement.contains(QLatin1String("match"))) {
            const Tri hit = Match(statement.value(QLatin1String("match")).toObject());
            if (hit == Tri::No) {
                outcome.applies = Tri::No;
                return outcome;
            }
            if (hit == Tri::Maybe)
                outcome.applies = Tri::Maybe;
            continue;
        }
        if (statement.contains(QLatin1String("limit")) || statement.contains(QLatin1String("quota"))) {
            outcome.applies = Tri::Maybe;  // they match some packets and not others
            continue;
        }
        if (statement.contains(QLatin1String("xt"))) {
            opaque = true;  // an iptables-compat match or target: unreadable here
            continue;
        }
        if (statement.contains(QLatin1String("vmap"))) {
            RuleOutcome mapped = VerdictMap(statement.value(QLatin1String("vmap")).toObject());
            if (mapped.applies == Tri::No) {
                outcome.applies = Tri::No;
                return outcome;
            }
            if (outcome.applies == Tri::Maybe)
                mapped.applies = Tri::Maybe;
            return mapped;
        }
        if (auto verdict = VerdictOf(statement)) {
            verdict->applies = opaque && outcome.applies == Tri::Yes ? Tri::Maybe : outcome.applies;
            return *verdict;
        }
        // counter, log, meta set, ...: no effect on the packet's fate
    }
    if (opaque)
        outcome.verdict = Verdict::Opaque;
    return outcome;
}

enum class Fate { Accepted, Dropped, Passed, Returned, Unknown };

struct ChainFate {
    Fate fate = Fate::Passed;
    QString why;                         // for Dropped: which rule
    QString family{}, table{}, chain{};  // for Dropped: the chain of that rule
    qint64 handle = 0;                   // and its handle
};

struct ChainKey {
    QString family, table, name;
    bool operator==(const ChainKey&) const = default;
};
size_t qHash(const ChainKey& key, size_t seed = 0)
{
    return ::qHash(key.family + QLatin1Char('\n') + key.table + QLatin1Char('\n') + key.name, seed);
}

class Ruleset {
public:
    explicit Ruleset(const QJsonArray& items)
    {
        for (const QJsonValue& item : items) {
            const QJsonObject object = item.toObject();
            if (object.contains(QLatin1String("chain"))) {
                m_chains << object.value(QLatin1String("chain")).toObject();
            } else if (object.contains(QLatin1String("rule"))) {
                const QJsonObject rule = object.value(QLatin1String("rule")).toObject();
                m_rules[KeyOf(rule, QLatin1String("chain"))].push_back(rule);
            }
        }
    }

    const QList<QJsonObject>& Chains() const { return m_chains; }

    static ChainKey KeyOf(const QJsonObject& object, QLatin1String nameKey)
    {
        return {object.value(QLatin1String("family")).toString(), object.value(QLatin1String("table")).toString(),
                object.value(nameKey).toString()};
    }

    // The packet's fate in `chain`, entered `depth` jumps below a base chain. Each chain's fate
    // at each depth is worked out once: chains that jump to the same chain many times over
    // many levels would otherwise take exponential time.
    ChainFate Walk(const ChainKey& chain, int depth)
    {
        if (depth > kMaxChainDepth)
            return {Fate::Unknown, {}};
        const auto known = m_fates.constFind({chain, depth});
        if (known != m_fates.constEnd())
            return *known;
        const ChainFate fate = WalkRules(chain, depth);
        m_fates.insert({chain, depth}, fate);
        return fate;
    }

private:
    ChainFate WalkRules(const ChainKey& chain, int depth)
    {
        const auto rules = m_rules.value(chain);
        for (const QJsonObject& rule : rules) {
            const RuleOutcome outcome = EvaluateRule(rule.value(QLatin1String("expr")).toArray());
            if (outcome.applies == Tri::No)
                continue;
            const bool sure = outcome.applies == Tri::Yes;
            const QString where = QStringLiteral("rule %1 of chain %2 %3 %4")
                                      .arg(rule.value(QLatin1String("handle")).toInt())
                                      .arg(chain.family, chain.table, chain.name);
            switch (outcome.verdict) {
            case Verdict::None:
            case Verdict::Continue: break;
            case Verdict::Accept: return {sure ? Fate::Accepted : Fate::Unknown, {}};
            case Verdict::Drop:
                if (sure)
                    return {Fate::Dropped, where,      chain.family,
                            chain.table,   chain.name, rule.value(QLatin1String("handle")).toInteger()};
                break;  // maybe dropped here; if it survives, the rest decides
            case Verdict::Return:
                if (!sure)
                    return {Fate::Unknown, {}};
                return {Fate::Returned, {}};
            case Verdict::Jump:
            case Verdict::Goto: {
                const ChainFate inner = Walk({chain.family, chain.table, outcome.target}, depth + 1);
                const bool cameBack = inner.fate == Fate::Passed || inner.fate == Fate::Returned;
                if (inner.fate == Fate::Unknown || (!sure && inner.fate == Fate::Accepted))
                    return {Fate::Unknown, {}};
                if (!cameBack) {
                    if (sure)
                        return inner;
                    break;  // a maybe-jump to a chain that drops: as a maybe-drop
                }
                if (outcome.verdict == Verdict::Goto)  // a goto does not come back here
                    return sure ? ChainFate{Fate::Returned, {}} : ChainFate{Fate::Unknown, {}};
                break;
            }
            case Verdict::Opaque: return {Fate::Unknown, {}};
            }
        }
        return {Fate::Passed, {}};
    }

    QList<QJsonObject> m_chains;
    QHash<ChainKey, std::vector<QJsonObject>> m_rules;
    QHash<std::pair<ChainKey, int>, ChainFate> m_fates;
};

}  // namespace

HostFirewallResult JudgeNftablesRuleset(const QByteArray& json)
{
    HostFirewallResult result;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.object().value(QLatin1String("nftables")).isArray()) {
        result.strReason = QStringLiteral("nftables: the ruleset could not be read");
        return result;
    }
    Ruleset ruleset(document.object().value(QLatin1String("nftables")).toArray());
    int inputChains = 0;
    for (const QJsonObject& chain : ruleset.Chains()) {
        const QString family = chain.value(QLatin1String("family")).toString();
        if (chain.value(QLatin1String("hook")).toString() != QLatin1String("input") ||
            (family != QLatin1String("ip") && family != QLatin1String("inet")))
            continue;
        ++inputChains;
        const ChainKey key = Ruleset::KeyOf(chain, QLatin1String("name"));
        ChainFate fate = ruleset.Walk(key, 0);
        if ((fate.fate == Fate::Passed || fate.fate == Fate::Returned) &&
            chain.value(QLatin1String("policy")).toString() == QLatin1String("drop"))
            fate = {
                Fate::Dropped, QStringLiteral("the drop policy of chain %1 %2 %3").arg(key.family, key.table, key.name),
                key.family,    key.table,
                key.name,      0};
        // Every input chain sees the packet until one drops it; an accept only ends its own chain.
        if (fate.fate == Fate::Dropped) {
            result.bWarningDue = true;
            result.strFirewall = QStringLiteral("nftables");
            result.strReason =
                QStringLiteral("nftables: %1 drops UDP from source port %2").arg(fate.why).arg(kReplySourcePort);
            result.strChainFamily = fate.family;
            result.strChainTable = fate.table;
            result.strChainName = fate.chain;
            result.nRuleHandle = fate.handle;
            return result;
        }
    }
    result.strFirewall = inputChains ? QStringLiteral("nftables") : QString();
    result.strReason = inputChains
                           ? QStringLiteral("nftables: the input chains do not surely drop UDP from source port %1")
                                 .arg(kReplySourcePort)
                           : QStringLiteral("nftables: no input chain");
    return result;
}

}  // namespace kestrone
