// Choosing WEP on the wireless page: the key in use and the key length start again at their
// first entries (key 1, 64-bit), whatever the device used or the page showed before; a click
// on WEP while it is chosen already changes nothing.
#include <QComboBox>

#include "WirelessFixture.h"

namespace wirelesstest {
namespace {

using P = CWirelessProp;

NCF_WIRELESS_SETTINGS Wep128Key3()
{
    NCF_WIRELESS_SETTINGS r = SetA();
    r.bSecurity = 2;
    r.bKeyIndex = 3;
    r.bKeyLength = 13;
    return r;
}

TEST(WirelessPage, ChoosingWepStartsAtKeyOneAnd64Bit)
{
    struct Row {
        const char* why;
        NCF_WIRELESS_SETTINGS fetched;
        std::vector<int> clicks;  // security radios, in order
        int keyInUse, keyLength;  // the lists' entries afterwards
    };
    const Row rows[] = {
        {"from no security, on a device that used WEP 128-bit with key 3",
         Wep128Key3(),
         {P::IDC_SEC_NONE, P::IDC_SEC_WEP},
         0,
         0},
        {"from WPA", SetB(), {P::IDC_SEC_WEP}, 0, 0},
        {"WEP clicked while it is chosen keeps the lists", Wep128Key3(), {P::IDC_SEC_WEP}, 2, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        PageUnderTest t(row.fetched);
        for (const int radio : row.clicks)
            t.ClickOn(radio);
        EXPECT_EQ(t.Control<QComboBox>(P::IDC_KEY_IN_USE)->currentIndex(), row.keyInUse);
        EXPECT_EQ(t.Control<QComboBox>(P::IDC_KEY_LENGTH)->currentIndex(), row.keyLength);
        const NCF_WIRELESS_SETTINGS collected = t.Collect();
        EXPECT_EQ(collected.bKeyIndex, row.keyInUse + 1);
        EXPECT_EQ(collected.bSecurity, row.keyLength + 1);
    }
}

}  // namespace
}  // namespace wirelesstest
