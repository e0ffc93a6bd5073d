// Which collected wireless records count as a change, field by field.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "editor/SettingsChangeRules.h"

namespace {

// Checks WirelessUnchanged(fetched, collected) against a table of edits. Fetched builds one
// baseline, an infrastructure network with WEP 64 and its optional features off. The test takes
// two equal copies of it per row, lets the row's edit alter one or both, and compares the verdict,
// so whatever differs between the copies was put there by that edit.
NCF_WIRELESS_SETTINGS Fetched()
{
    NCF_WIRELESS_SETTINGS w{};
    std::strcpy(w.szSSID, "shop-floor");
    w.bCommMode = 1;
    w.bChannel = 6;
    w.bSecurity = 1;
    w.bKeyIndex = 2;
    w.bKeyLength = 5;
    w.wRTSThreshold = 2347;
    w.wFragmentThreshold = 2346;
    w.bRoamingDensity = 1;
    w.bDetailCaps = 0x2A;  // bits 1, 3, 5: the thresholds and the density rest while off
    return w;
}

}  // namespace

TEST(WirelessChangeRule, FieldByField)
{
    struct Row {
        const char* why;
        // Both records are passed, since a field that counts only in some mode or with some
        // feature needs that state on both sides, with the field itself as the one difference.
        std::function<void(NCF_WIRELESS_SETTINGS& fetched, NCF_WIRELESS_SETTINGS& collected)> edit;
        bool unchanged;
    };
    const Row rows[] = {
        {"nothing touched", [](auto&, auto&) {}, true},
        {"the SSID retyped as it was", [](auto&, auto& n) { std::strcpy(n.szSSID, "shop-floor"); }, true},
        {"bytes after the SSID's end do not count", [](auto& o, auto&) { o.szSSID[20] = 'x'; }, true},
        {"another SSID", [](auto&, auto& n) { std::strcpy(n.szSSID, "shop-floor2"); }, false},
        {"the SSID in other letter case", [](auto&, auto& n) { std::strcpy(n.szSSID, "Shop-floor"); }, false},
        {"a WEP key typed, even the stored one", [](auto&, auto& n) { n.abKeyData[15] = 1; }, false},
        {"the key in use", [](auto&, auto& n) { n.bKeyIndex = 3; }, false},
        {"WEP 64 to WEP 128", [](auto&, auto& n) { n.bSecurity = 2; }, false},
        {"the channel in infrastructure mode", [](auto&, auto& n) { n.bChannel = 11; }, true},
        {"the channel in ad hoc mode",
         [](auto& o, auto& n) {
             // Setting the mode on both sides keeps the mode itself from being the difference:
             // what remains is channel 6 against 11.
             o.bCommMode = n.bCommMode = 0;
             n.bChannel = 11;
         },
         false},
        {"a threshold while its feature is off and may rest", [](auto&, auto& n) { n.wRTSThreshold = 500; }, true},
        {"a threshold while its feature is off and may not rest",
         [](auto&, auto& n) {
             // Only the collected side loses its bits; 2346 against 500 then counts although the
             // fetched record still has 0x2A.
             n.bDetailCaps = 0;
             n.wFragmentThreshold = 500;
         },
         false},
        {"a threshold while its feature is on",
         [](auto& o, auto& n) {
             o.bRTSEnable = n.bRTSEnable = 1;
             n.wRTSThreshold = 500;
         },
         false},
        {"the density while roaming is off", [](auto&, auto& n) { n.bRoamingDensity = 2; }, true},
        {"the density while roaming is on",
         [](auto& o, auto& n) {
             o.bRoamingEnable = n.bRoamingEnable = 1;
             n.bRoamingDensity = 2;
         },
         false},
        {"a pre-shared key kept",
         [](auto& o, auto& n) {
             // Security 3 and 4 count as the same here, and a collected key length of 0 means that
             // nothing was typed, so its difference from the fetched 5 does not matter.
             o.bSecurity = 3;
             n.bSecurity = 4;
             n.bKeyLength = 0;
         },
         true},
        {"a passphrase typed",
         [](auto& o, auto& n) {
             // abKeyData stays zero on both sides; the collected length of 8 alone marks the
             // passphrase as typed.
             o.bSecurity = n.bSecurity = 3;
             n.bKeyLength = 8;
         },
         false},
        {"from WEP to a pre-shared key without a passphrase",
         [](auto&, auto& n) {
             n.bSecurity = 3;
             n.bKeyLength = 0;
         },
         false},
        {"security off after WEP", [](auto&, auto& n) { n.bSecurity = 0; }, false},
        {"power save", [](auto&, auto& n) { n.bPowerSave = 1; }, false},
        {"the transmit rate", [](auto&, auto& n) { n.bTxRate = 3; }, false},
        {"the authentication", [](auto&, auto& n) { n.bAuthentication = 1; }, false},
    };
    for (const Row& row : rows) {
        NCF_WIRELESS_SETTINGS o = Fetched(), n = Fetched();
        row.edit(o, n);
        EXPECT_EQ(WirelessUnchanged(o, n), row.unchanged) << row.why;
    }
}
