// The one list of what the program looks up in the string file: every numbered entry of
// "String Table" (with the arguments the formatted ones take) and every section with its keys.
// Windows caption themselves from these lists, and the tests check each language file
// against them, so a text missing from a file is caught before a user sees an empty label.
#pragma once

#include <span>
#include <string_view>

namespace kestrone {

// The sections the program reads besides "String Table".
namespace sections {
inline constexpr char kMenu[] = "IDC_NETCONFIG_MAIN";
inline constexpr char kToolBar[] = "IDD_TOOLBAR";
inline constexpr char kToolBarTips[] = "IDD_TOOLBAR_TIPS";
inline constexpr char kAboutBox[] = "IDD_ABOUTBOX";
inline constexpr char kTimeout[] = "IDD_TIMEOUT";
inline constexpr char kSearchOptions[] = "IDD_SEARCH";
inline constexpr char kSearchMethod[] = "IDD_SEARCH_METHOD";
inline constexpr char kSearchCom[] = "IDD_SEARCH_COM";
inline constexpr char kPassword[] = "IDD_PASSWORD";
inline constexpr char kChangePassword[] = "IDD_CHANGE_PASSWORD";
inline constexpr char kSettingsSheet[] = "IDD_SETTING_PROP_SHEET";
inline constexpr char kTcpipPage[] = "IDD_TCPIP_DLG";
inline constexpr char kPrinterPage[] = "IDD_PRINTER_DLG";
inline constexpr char kPrintServerPage[] = "IDD_PRINTER_SERVER_DLG";
inline constexpr char kWirelessPage[] = "IDD_WIRELESS_DLG";
inline constexpr char kWirelessDetail[] = "IDD_WIRELESS_DETAIL_DLG";
inline constexpr char kTransmitting[] = "IDD_TRANSMITTING";
}  // namespace sections

// A numbered entry and how it is used: `arguments` is empty for a text shown as it stands,
// else one letter per argument it is formatted with, in order: 'd' an integer, 's' a text
// (the letters of ConversionKinds, StringFormat.h).
struct NumberedEntry {
    int id;
    const char* arguments;
};

// A section and every key the program looks up in it (key 0, or 10000 for the settings
// sheet, is the window caption; the others are control ids, command ids or menu popups).
struct SectionKeys {
    const char* name;
    std::span<const int> keys;
};

std::span<const NumberedEntry> NumberedEntries();
std::span<const SectionKeys> Sections();

// The entry's record, or null when the program never looks the id up.
const NumberedEntry* FindNumberedEntry(int id);

// The keys looked up in that section; empty for a section the program never reads.
std::span<const int> SectionKeyList(std::string_view section);

}  // namespace kestrone
