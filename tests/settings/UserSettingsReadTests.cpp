// The read rules of the settings file, the IP search list and the serial port check.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include "SettingsFixture.h"
#include "model/NCFFunc.h"

using namespace testsupport;

namespace {

using Settings = SettingsFixture;

SEARCH_ADDRESS Subnet(const char* address, const char* mask) { return {inet_addr(address), inet_addr(mask)}; }

// These readers share one signature so that a table row can name the field it checks through a
// plain function pointer. The bool of ListSearch converts to 0 or 1 on the way.
int Timeout(const CUserSettings& s) { return s.m_nTimeout; }
int ListSearch(const CUserSettings& s) { return s.m_bListSearch; }
int Language(const CUserSettings& s) { return s.m_nLanguage; }
int Baud(const CUserSettings& s) { return s.m_comSettings.nBaudIndex; }
int Parity(const CUserSettings& s) { return s.m_comSettings.nParityIndex; }
int Flow(const CUserSettings& s) { return s.m_comSettings.nFlowIndex; }
int WindowWidth(const CUserSettings& s) { return s.m_nWindowWidth; }
int WindowHeight(const CUserSettings& s) { return s.m_nWindowHeight; }
int Splitter(const CUserSettings& s) { return s.m_nSplitterPosition; }
int SearchPaths(const CUserSettings& s) { return s.m_nSearchPaths; }

// Each row loads a file of a few lines and compares one field. The COM rows show that a stored
// number is one above its index: BaudRate 6 gives 5, and a number outside the range gives 0. The
// FlowControl text doesn't fit an int and still has to end at index 0.
TEST_F(Settings, EachKeyIsReadWithItsRule)
{
    // A serial port has to exist, because loading without one takes bit 8 out of the search paths:
    // the row with SearchPaths=12 would then read 4.
    MakeComPort(1);
    // The start-up language must differ from 2, the English that an unknown Lang selects.
    // Otherwise the rows with an empty or missing Lang could not tell a kept language from that
    // fallback.
    constexpr int kGerman = 5;
    struct Row {
        const char* why;
        const char* file;
        int (*field)(const CUserSettings&);
        int expected;
    } rows[] = {
        {"Timeout below 6 becomes 6", "[TIMEOUT]\nTimeout=3\n", Timeout, 6},
        {"Timeout above 120 becomes 120", "[TIMEOUT]\nTimeout=500\n", Timeout, 120},
        {"a Timeout that is no number reads 0, then 6", "[TIMEOUT]\nTimeout=soon\n", Timeout, 6},
        {"a Timeout in range stays", "[TIMEOUT]\nTimeout=45\n", Timeout, 45},
        {"digits before other text are read", "[timeout]\nTIMEOUT=30s\n", Timeout, 30},
        {"Enable TRUE in capitals enables", "[UDP_IP]\nEnable=TRUE\n", ListSearch, 1},
        {"Enable yes does not", "[UDP_IP]\nEnable=yes\n", ListSearch, 0},
        {"Enable true in quotes enables", "[UDP_IP]\nEnable=\"true\"\n", ListSearch, 1},
        {"Lang 040c in lower case is French", "[View]\nLang=040c\n", Language, 6},
        {"Lang 0409 is English", "[View]\nLang=0409\n", Language, 2},
        {"Lang 1234 is English", "[View]\nLang=1234\n", Language, 2},
        {"Lang 0411 is Japanese", "[View]\nLang=0411\n", Language, 1},
        {"Lang 0404 is Traditional Chinese", "[View]\nLang=0404\n", Language, 4},
        {"an empty Lang keeps the start-up language", "[View]\nLang=\n", Language, kGerman},
        {"a missing Lang keeps the start-up language", "[TIMEOUT]\nTimeout=6\n", Language, kGerman},
        {"BaudRate 0 gives index 0", "[COM]\nBaudRate=0\n", Baud, 0},
        {"BaudRate 7 gives index 0", "[COM]\nBaudRate=7\n", Baud, 0},
        {"BaudRate 6 gives index 5", "[COM]\nBaudRate=6\n", Baud, 5},
        {"Parity 3 gives index 2", "[COM]\nParity=3\n", Parity, 2},
        {"Parity 4 gives index 0", "[COM]\nParity=4\n", Parity, 0},
        {"FlowControl 2 gives index 1", "[COM]\nFlowControl=2\n", Flow, 1},
        {"FlowControl -2147483648 gives index 0", "[COM]\nFlowControl=-99999999999\n", Flow, 0},
        {"SearchPaths is taken as read", "[PATH]\nSearchPaths=12\n", SearchPaths, 12},
        {"SearchPaths missing is 7", "[COM]\nPort=1\n", SearchPaths, 7},
        {"a window Width is taken as read", "[Window]\nWidth=812\nHeight=530\n", WindowWidth, 812},
        {"a window Height is taken as read", "[Window]\nWidth=812\nHeight=530\n", WindowHeight, 530},
        {"a file from before the window keys: not known", "[View]\nLang=0407\n", WindowWidth, 0},
        {"a negative Width: not known", "[Window]\nWidth=-640\n", WindowWidth, 0},
        {"a Height that is no number: not known", "[Window]\nHeight=tall\n", WindowHeight, 0},
        {"the Splitter position is taken as read", "[Window]\nSplitter=240\n", Splitter, 240},
        {"a Splitter of 0: not known", "[Window]\nSplitter=0\n", Splitter, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        // The file must hold this row's text alone: the row that expects 7 for a missing
        // SearchPaths comes right after the one that wrote 12.
        WriteSettings(row.file);
        const CUserSettings settings = Loaded(kGerman);
        EXPECT_EQ(row.field(settings), row.expected);
    }
}

// Loading has a side effect: it hands the bounded timeout to the protocol library. Each CNCFFunc
// here is a new temporary, so the value it reports is shared state and not a member of one object.
TEST_F(Settings, TheTimeoutGoesToTheProtocolLibrary)
{
    MakeComPort(1);
    WriteSettings("[TIMEOUT]\nTimeout=500\n");
    Loaded();
    EXPECT_EQ(CNCFFunc().GetMaxTimeout(), 120);
    // A second load with a value in range shows that the limit follows each file and can go down
    // again, here from 120 to 9.
    WriteSettings("[TIMEOUT]\nTimeout=9\n");
    Loaded();
    EXPECT_EQ(CNCFFunc().GetMaxTimeout(), 9);
    // The limit outlives the settings object and this test, so it is set back to 0 for whatever
    // runs next in the process.
    CNCFFunc().SetMaxTimeout(0);
}

TEST_F(Settings, TheAddressListKeepsValidEntriesInFileOrderUpToTwenty)
{
    MakeComPort(1);
    std::string thirty = "[UDP_IP]\nEnable=true\nCount=30\n";
    QList<SEARCH_ADDRESS> firstTwenty;
    for (int n = 0; n < 30; ++n) {
        const std::string address = "10.0." + std::to_string(n) + ".0";
        thirty += "Address" + std::to_string(n) + "=" + address + ",255.255.255.0\n";
        if (n < 20)
            firstTwenty.append(Subnet(address.c_str(), "255.255.255.0"));
    }
    const SEARCH_ADDRESS net1 = Subnet("192.168.1.0", "255.255.255.0");
    const SEARCH_ADDRESS net3 = Subnet("192.168.3.0", "255.255.0.0");
    struct Row {
        const char* why;
        // A std::string and not a literal pointer, because the text with thirty entries is built
        // at run time.
        std::string file;
        QList<SEARCH_ADDRESS> expected;
    } rows[] = {
        {"Count 3 with only entries 0 and 2: both are read",
         "[UDP_IP]\nCount=3\nAddress2=192.168.3.0,255.255.0.0\nAddress0=192.168.1.0,255.255.255.0\n",
         {net1, net3}},
        {"an entry without a comma is skipped",
         "[UDP_IP]\nCount=2\nAddress0=192.168.2.0\nAddress1=192.168.1.0,255.255.255.0\n",
         {net1}},
        {"a mask of 255.255.255.255 is skipped",
         "[UDP_IP]\nCount=2\nAddress0=192.168.2.0,255.255.255.255\nAddress1=192.168.3.0,255.255.0.0\n",
         {net3}},
        {"an address the parser rejects is skipped",
         "[UDP_IP]\nCount=2\nAddress0=192.168.256.0,255.255.255.0\nAddress1=192.168.1.0,255.255.255.0\n",
         {net1}},
        {"only the first comma splits", "[UDP_IP]\nCount=1\nAddress0=192.168.1.0,255.255.255.0,1\n", {}},
        {"entries at or beyond Count are not read",
         "[UDP_IP]\nCount=1\nAddress0=192.168.1.0,255.255.255.0\nAddress1=192.168.3.0,255.255.0.0\n",
         {net1}},
        {"no Count, no entries", "[UDP_IP]\nAddress0=192.168.1.0,255.255.255.0\n", {}},
        {"a key with a leading zero is another key", "[UDP_IP]\nCount=2\nAddress01=192.168.1.0,255.255.255.0\n", {}},
        {"keys match without regard to case; the first line of a key wins",
         "[udp_ip]\ncount=9\nADDRESS1=192.168.3.0,255.255.0.0\naddress1=192.168.1.0,255.255.255.0\n",
         {net3}},
        {"a Count of two thousand million reads the keys there are",
         "[UDP_IP]\nCount=2147483647\nAddress2000000000=192.168.1.0,255.255.255.0\n",
         {net1}},
        {"Count 30 with 30 valid entries keeps the first 20", thirty, firstTwenty},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        WriteSettings(row.file);
        const CUserSettings settings = Loaded();
        EXPECT_EQ(settings.m_addressList, row.expected);
    }
}

// The order of the steps shows in the rows for 0 and 300. With COM300 and COM3 present, Port=300
// is first turned into 1; COM1 doesn't exist, so the first port present is taken, which is 3. A
// check for existence made first would have kept 300.
TEST_F(Settings, ThePortIsBoundedThenCheckedAgainstThePortsThatExist)
{
    struct Row {
        const char* why;
        // The COM numbers that exist while the row is loaded; an empty list means a machine
        // without serial ports.
        std::vector<int> present;
        // Null stands for no settings file at all, which is not the same as an empty one.
        const char* file;
        int port, searchPaths, unavailable;
    } rows[] = {
        {"a present port stays", {1, 2}, "[COM]\nPort=2\n", 2, 7, 0},
        {"Port 0 becomes 1 before the check (COM0 exists, COM1 does not)", {0, 2}, "[COM]\nPort=0\n", 2, 7, 0},
        {"Port 300 becomes 1 before the check (COM300 exists, COM1 does not)", {300, 3}, "[COM]\nPort=300\n", 3, 7, 0},
        {"an absent port gives the first one present", {4, 7}, "[COM]\nPort=5\n", 4, 7, 0},
        {"a missing file gives the first port present", {2}, nullptr, 2, 7, 0},
        {"no serial port: bit 8 leaves the search paths, port 1",
         {},
         "[PATH]\nSearchPaths=15\n[COM]\nPort=3\n",
         1,
         7,
         8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        FixtureTree ports;
        // The name before the :: is looked up among namespaces and types only, so it means the
        // namespace even though a local variable is also called ports.
        ports::SetDosDeviceFolder(ports.Folder("dosdevices"));
        // The terminals have to live until the settings are loaded, since the links point at their
        // paths. Being declared after the tree, they are destroyed before it.
        std::vector<std::unique_ptr<PtyPeer>> terminals;
        for (const int n : row.present) {
            terminals.push_back(std::make_unique<PtyPeer>());
            ports.Link("dosdevices/com" + std::to_string(n), terminals.back()->path());
        }
        // The file of the previous row would otherwise still be there for the row that has none.
        // Removing a file that doesn't exist is no error.
        std::filesystem::remove(settingsFile);
        if (row.file)
            WriteSettings(row.file);
        const CUserSettings settings = Loaded();
        EXPECT_EQ(settings.m_comSettings.nPort, row.port);
        // In the row without ports, 15 is 8 + 7: the serial bit moves to m_nUnavailablePaths and 7
        // stays.
        EXPECT_EQ(settings.m_nSearchPaths, row.searchPaths);
        EXPECT_EQ(settings.m_nUnavailablePaths, row.unavailable);
    }
}

// No port is made before the first load, so 15 is already 7 in memory when it is saved, and the
// file gets the reduced value.
TEST_F(Settings, WithoutSerialPortsTheSavedSearchPathsLackTheSerialBit)
{
    WriteSettings("[PATH]\nSearchPaths=15\n");
    const CUserSettings settings = Loaded();
    ASSERT_TRUE(settings.SaveSettings());
    // The newline belongs to the text searched for, so that a longer number such as 70 doesn't
    // match.
    EXPECT_NE(ReadSettings().find("SearchPaths=7\n"), std::string::npos) << ReadSettings();

    MakeComPort(1);  // a port appears: the stored value has lost the bit for good
    EXPECT_EQ(Loaded().m_nSearchPaths, 7);
}

TEST_F(Settings, AMissingFileGivesTheDefaults)
{
    MakeComPort(1);
    // Language 1 is neither the English fallback, 2, nor the German used above, so the value can
    // only have come from the argument.
    const CUserSettings settings = Loaded(/*startupLanguage=*/1);
    EXPECT_EQ(settings.m_nLanguage, 1);
    EXPECT_FALSE(settings.m_bListSearch);
    EXPECT_TRUE(settings.m_addressList.isEmpty());
    // The default equals the lower bound of the timeout.
    EXPECT_EQ(settings.m_nTimeout, 6);
    EXPECT_EQ(settings.m_nSearchPaths, 7);
    EXPECT_EQ(settings.m_nUnavailablePaths, 0);
    EXPECT_EQ(settings.m_comSettings.nPort, 1);
    EXPECT_EQ(settings.m_comSettings.nBaudIndex, 0);
    EXPECT_EQ(settings.m_comSettings.nParityIndex, 0);
    EXPECT_EQ(settings.m_comSettings.nFlowIndex, 0);
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "reading creates no file";
}

}  // namespace
