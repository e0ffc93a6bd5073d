#include "toolkit/UserSettings.h"

#include "model/NCFFunc.h"
#include "ports/ComPortNaming.h"
#include "toolkit/UserSettingsFile.h"
#include "toolkit/UserSettingsPath.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <optional>
#include <set>
#include <string_view>

namespace {

// Language index - 1 -> the code stored in "View"/"Lang".
constexpr std::array<const char*, 11> kLanguageCodes = {
    "0411", "0409", "0804", "0404", "0407", "040C", "0410", "040A", "0413", "0816", "0419",
};

constexpr const char* kView = "View";
constexpr const char* kUdpIp = "UDP_IP";
constexpr const char* kTimeoutSection = "TIMEOUT";
constexpr const char* kPathSection = "PATH";
constexpr const char* kCom = "COM";
constexpr const char* kWindow = "Window";  // written last: files from before it read as they did

// Letter case blind in the ASCII range only, whatever the locale, as the profile layer matches.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

constexpr std::string_view kAddressKeyPrefix = "Address";

std::string AddressKey(int n) { return std::string(kAddressKeyPrefix) + std::to_string(n); }

// The n of a key "Address<n>" as AddressKey spells it (letter case aside), below `count`.
std::optional<int> AddressKeyNumber(const std::string& key, int count)
{
    const std::size_t prefix = kAddressKeyPrefix.size();
    if (key.size() <= prefix || key.size() > prefix + 10 ||
        !EqualNoCase(std::string_view(key).substr(0, prefix), kAddressKeyPrefix))
        return std::nullopt;
    const std::string digits = key.substr(prefix);
    long long n = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    if (n >= count || std::to_string(n) != digits)
        return std::nullopt;
    return int(n);
}

// The classic parser's value, or nothing for text it rejects, 255.255.255.255 included (its
// failure value).
std::optional<uint32_t> ParseAddress(const std::string& text)
{
    const in_addr_t value = inet_addr(text.c_str());
    if (value == INADDR_NONE)
        return std::nullopt;
    return uint32_t(value);
}

std::string DottedDecimal(uint32_t networkOrder)
{
    in_addr address{};
    address.s_addr = networkOrder;
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// A stored size in pixels; 0 (not known) for anything below 1.
int StoredPixels(int stored) { return stored >= 1 ? stored : 0; }

// A stored index + 1 back to the index; outside 0..count-1 gives 0.
int StoredIndex(int stored, int count) { return stored >= 1 && stored <= count ? stored - 1 : 0; }

}  // namespace

CUserSettings::CUserSettings(int startupLanguage, std::string executablePath)
    : m_nLanguage(startupLanguage), m_nStartupLanguage(startupLanguage),
      m_executablePath(executablePath.empty() ? RunningExecutablePath() : std::move(executablePath))
{}

const char* CUserSettings::LanguageCode(int languageIndex)
{
    if (languageIndex < 1 || languageIndex > int(kLanguageCodes.size()))
        return "0409";
    return kLanguageCodes[std::size_t(languageIndex - 1)];
}

int CUserSettings::LanguageFromCode(const std::string& code)
{
    for (std::size_t i = 0; i < kLanguageCodes.size(); ++i)
        if (EqualNoCase(code, kLanguageCodes[i]))
            return int(i) + 1;
    return kLanguageEnglish;
}

bool CUserSettings::GetSettingsFilePath(std::string& path) const
{
    return FindSettingsFilePath(m_executablePath, path);
}

SettingsFileLocation CUserSettings::LocateSettingsFile() const { return ::LocateSettingsFile(m_executablePath); }

void CUserSettings::LoadLanguageSetting()
{
    std::string path;
    if (!GetSettingsFilePath(path))
        return;
    const std::string code = CUserSettingsFile(path).ReadString(kView, "Lang", "", kLangCapacity);
    m_nLanguage = code.empty() ? m_nStartupLanguage : LanguageFromCode(code);
}

void CUserSettings::LoadSettings(const ports::ComPortNames& comNames)
{
    std::string path;
    if (GetSettingsFilePath(path)) {
        const CUserSettingsFile file(path);
        ReadAddressList(file);

        const int timeout = file.ReadInt(kTimeoutSection, "Timeout", kMinTimeout);
        m_nTimeout = timeout < kMinTimeout ? kMinTimeout : timeout > kMaxTimeout ? kMaxTimeout : timeout;

        m_nSearchPaths = file.ReadInt(kPathSection, "SearchPaths", kDefaultSearchPaths) & ~m_nUnavailablePaths;

        const int port = file.ReadInt(kCom, "Port", kMinComPort);
        m_comSettings.nPort = port < kMinComPort || port > kMaxComPort ? kMinComPort : port;
        m_comSettings.nBaudIndex = StoredIndex(file.ReadInt(kCom, "BaudRate", 1), 6);
        m_comSettings.nParityIndex = StoredIndex(file.ReadInt(kCom, "Parity", 1), 3);
        m_comSettings.nFlowIndex = StoredIndex(file.ReadInt(kCom, "FlowControl", 1), 3);

        m_nWindowWidth = StoredPixels(file.ReadInt(kWindow, "Width", 0));
        m_nWindowHeight = StoredPixels(file.ReadInt(kWindow, "Height", 0));
        m_nSplitterPosition = StoredPixels(file.ReadInt(kWindow, "Splitter", 0));

        CheckComPort(comNames);
    }
    CNCFFunc().SetMaxTimeout(m_nTimeout);
}

void CUserSettings::ReadAddressList(const CUserSettingsFile& file)
{
    m_addressList.clear();
    m_bListSearch = false;
    m_bListSearch = EqualNoCase(file.ReadString(kUdpIp, "Enable", "false", kTextCapacity), "true");

    // Only the keys the section holds can give entries, so walk those in key order instead of
    // every number below "Count", which the file may set to two thousand million.
    const int count = file.ReadInt(kUdpIp, "Count", 0);
    std::set<int> numbers;
    for (const std::string& key : file.Keys(kUdpIp))
        if (const std::optional<int> n = AddressKeyNumber(key, count))
            numbers.insert(*n);

    for (const int n : numbers) {
        if (m_addressList.size() >= kMaxSearchAddresses)
            break;
        const std::string value = file.ReadString(kUdpIp, AddressKey(n), "", kTextCapacity);
        const std::size_t comma = value.find(',');
        if (comma == std::string::npos)
            continue;
        const std::optional<uint32_t> address = ParseAddress(value.substr(0, comma));
        const std::optional<uint32_t> mask = ParseAddress(value.substr(comma + 1));
        if (!address || !mask)
            continue;
        m_addressList.append(SEARCH_ADDRESS{*address, *mask});
    }
}

void CUserSettings::CheckComPort(const ports::ComPortNames& comNames)
{
    if (IsComPortPresent(m_comSettings.nPort, comNames))
        return;
    if (const int first = FindFirstComPort(comNames); first >= kMinComPort) {
        m_comSettings.nPort = first;
        return;
    }
    m_nUnavailablePaths |= kPathSerial;
    m_nSearchPaths &= ~m_nUnavailablePaths;
    m_comSettings.nPort = kMinComPort;
}

bool CUserSettings::SaveSettings() const
{
    std::string path;
    if (!GetSettingsFilePath(path))
        return false;
    CUserSettingsFile file(path);
    file.Write(kUdpIp, "Enable", m_bListSearch ? "true" : "false");
    int written = 0;
    for (const SEARCH_ADDRESS& entry : m_addressList) {
        if (written == kMaxSearchAddresses)
            break;
        file.Write(kUdpIp, AddressKey(written),
                   DottedDecimal(entry.dwAddress) + "," + DottedDecimal(entry.dwSubnetMask));
        ++written;
    }
    file.WriteInt(kUdpIp, "Count", written);
    file.WriteInt(kTimeoutSection, "Timeout", m_nTimeout);
    file.WriteInt(kPathSection, "SearchPaths", m_nSearchPaths);
    file.WriteInt(kCom, "Port", m_comSettings.nPort);
    file.WriteInt(kCom, "BaudRate", m_comSettings.nBaudIndex + 1);
    file.WriteInt(kCom, "Parity", m_comSettings.nParityIndex + 1);
    file.WriteInt(kCom, "FlowControl", m_comSettings.nFlowIndex + 1);
    file.Write(kView, "Lang", LanguageCode(m_nLanguage));
    if (m_nWindowWidth > 0 && m_nWindowHeight > 0) {
        file.WriteInt(kWindow, "Width", m_nWindowWidth);
        file.WriteInt(kWindow, "Height", m_nWindowHeight);
    }
    if (m_nSplitterPosition > 0)
        file.WriteInt(kWindow, "Splitter", m_nSplitterPosition);
    return file.Save();
}
