// The nftables judgement (kestrone::JudgeNftablesRuleset) of the input as the output of
// `nft -j list ruleset`, which the probe reads as root and the ruleset's owner writes.
// Properties:
// - Whatever the JSON holds (numbers beyond every field, chains that jump into each other),
//   the judgement ends without undefined behaviour.
// - A warning names the nftables chain that drops: of the family ip or inet, whose input
//   hook the judgement follows.
// - Without a warning no chain is named.
#include <QByteArray>

#include "FuzzReport.h"
#include "diagnose/HostFirewall.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const kestrone::HostFirewallResult result =
        kestrone::JudgeNftablesRuleset(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const std::string reason = result.strReason.toStdString();
    if (result.bWarningDue) {
        if (result.strFirewall != QLatin1String("nftables"))
            fuzz::Fail("a warning of the nftables judgement names the firewall " + result.strFirewall.toStdString());
        if (result.strChainFamily != QLatin1String("ip") && result.strChainFamily != QLatin1String("inet"))
            fuzz::Fail("a warning names a chain of the family " + result.strChainFamily.toStdString() +
                       ", whose input hook does not see the replies: " + reason);
    } else if (!result.strChainFamily.isEmpty() || !result.strChainTable.isEmpty() || !result.strChainName.isEmpty() ||
               result.nRuleHandle) {
        fuzz::Fail("no warning, but a chain is named: " + reason);
    }
    fuzz::Reached(result.bWarningDue);
    return 0;
}
