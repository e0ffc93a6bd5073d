#include "toolkit/StringKeys.h"

#include <algorithm>
#include <array>

namespace kestrone {
namespace {

constexpr NumberedEntry kNumbered[] = {
    // Main window title, and the title of a window whose presence means that a program that
    // may not run beside this one is running.
    {128, ""},
    {129, ""},
    // Column headers: IP address, MAC address, status, printer model (device list) and
    // subnet mask (IP search options).
    {10100, ""},
    {10101, ""},
    {10102, ""},
    {10103, ""},
    {10104, ""},
    // What a screen reader calls the device list, the tool bar's button for the commands that
    // do not fit, and the path tree.
    {10105, ""},
    {10106, ""},
    {10205, ""},
    // Path tree: root, wireless LAN, USB, wired LAN, serial port.
    {10200, ""},
    {10201, ""},
    {10202, ""},
    {10203, ""},
    {10204, ""},
    // Address cell of a device not found again after a write; a value that is not known.
    {10300, ""},
    {10301, ""},
    // Transmission rates by rate index (0 automatic), also the rates of the link status.
    {10400, ""},
    {10401, ""},
    {10402, ""},
    {10403, ""},
    {10404, ""},
    {10405, ""},
    {10406, ""},
    {10407, ""},
    {10408, ""},
    {10409, ""},
    {10410, ""},
    {10411, ""},
    {10412, ""},
    {10413, ""},
    {10414, ""},
    // WEP key in use ("Key %d"), key lengths, roaming densities.
    {10450, "d"},
    {10451, ""},
    {10452, ""},
    {10453, ""},
    {10454, ""},
    {10455, ""},
    // Serial parities none, odd, even; flow controls none, RTS/CTS, DTR/DSR.
    {10600, ""},
    {10601, ""},
    {10602, ""},
    {10610, ""},
    {10611, ""},
    {10612, ""},
    // Serial port name and its private alias (one integer: the port number); the two
    // interface-board names that select special handling.
    {10700, "d"},
    {10701, "d"},
    {10702, ""},
    {10703, ""},
    // Wireless link status: radio standards, link modes, no channel, no value.
    {10800, ""},
    {10801, ""},
    {10802, ""},
    {10803, ""},
    {10804, ""},
    {10805, ""},
    {10806, ""},
    // The signal-quality picture's levels for a screen reader: strong, medium, weak, no status,
    // unknown.
    {10810, ""},
    {10811, ""},
    {10812, ""},
    {10813, ""},
    {10814, ""},
    // Messages.
    {20000, ""},       // address or mask to add is not valid
    {20001, ""},       // network already listed
    {20002, "dddds"},  // typed address and the network it belongs to
    {20003, ""},       // add the network instead?
    {20004, ""},       // new password and confirmation differ
    {20005, ""},       // factory defaults warning
    {20006, ""},       // malformed WEP key
    {20007, ""},       // IP address not valid
    {20008, ""},       // SSID not valid
    {20009, ""},       // text not ASCII
    {20010, "dd"},     // value outside a range (lowest, highest)
    {20011, ""},       // threshold not a number
    {20012, ""},       // WEP key in use missing
    {20013, ""},       // device settings could not be read
    {20014, "d"},      // confirmation with the seconds it takes
    {20015, ""},       // pre-shared key missing
    {20017, "s"},      // web page could not be opened (the URL)
    {20018, ""},       // transmit results 0, -1 ... -10, -11, -255
    {20019, ""},
    {20020, ""},
    {20021, ""},
    {20022, ""},
    {20023, ""},
    {20024, ""},
    {20025, ""},
    {20026, ""},
    {20027, ""},
    {20028, ""},
    {20029, ""},
    {20030, ""},
    {20031, ""},      // communication mode change
    {20032, ""},      // discard changes?
    {20033, ""},      // malformed pre-shared key
    {20034, "dddd"},  // network address 0.0.0.0
    {20035, ""},      // another instance or a sibling tool runs
    {20036, ""},      // no network device found
    {20037, ""},      // gateway not valid
    {20038, ""},      // subnet mask not valid
    {20039, ""},      // open the device's web page?
    {20040, ""},      // firewall may block replies
    {20049, ""},      // discard the changes made in a search option dialog?
    {20050, ""},      // export: the file dialog's title
    {20051, ""},      // export: name of the CSV type
    {20052, ""},      // export: name of the JSON type
    {20053, "ss"},    // export: the file could not be saved (the file, the reason)
    {20054, "s"},     // export: where the file was saved (the file)
    {20060, "s"},     // no program opens the manual (its file)
    {20061, "s"},     // the settings cannot be saved (the places tried)
    {20062, "s"},     // the device is back but does not report every value written (their names)
    // The command line's texts in place of window texts that point at the window.
    {21000, ""},    // factory defaults done
    {21001, ""},    // no answer in time (--timeout)
    {21002, ""},    // new password typed twice differs
    {21003, "ss"},  // written, not found again (the MAC, where it was looked for)
    {21004, "s"},   // written, not found again on a port (the port)
    {21005, "s"},   // the command that looks for it again
    {21006, ""},    // a new communication mode needs --security
    // Status-bar prompts of the menu commands.
    {32771, ""},
    {32772, ""},
    {32774, ""},
    {32778, ""},
    {32786, ""},
    {32787, ""},
    {32789, ""},
    {32803, ""},
    {32804, ""},
    {57664, ""},
    {57665, ""},
    // Status-bar panes: idle and searching, then the names of the shown path.
    {40000, ""},
    {40001, ""},
    {40002, ""},
    {40003, ""},
    {40004, ""},
    {40005, ""},
    {40006, ""},
    // Idle prompt and the prompts of the system menu (size, move, minimise, maximise, close,
    // restore).
    {57345, ""},
    {61184, ""},
    {61185, ""},
    {61186, ""},
    {61187, ""},
    {61190, ""},
    {61202, ""},
};

// The main menu: popups 10, 11, 12, 14, the submenus 32790 (languages) and 15 (search
// options), and the command ids of the items.
constexpr int kMenuKeys[] = {10,    32771, 32772, 32803, 32804, 57665, 11,    32778, 32790, 32791,
                             32792, 32793, 32794, 32795, 32796, 32797, 32798, 32799, 32800, 32801,
                             12,    32774, 32789, 15,    32786, 32787, 14,    57664, 32802};
constexpr int kToolBarKeys[] = {32778, 32771, 32772};
constexpr int kAboutKeys[] = {0, 1, 1102, 1103, 1104, 1105, 1106};
constexpr int kTimeoutKeys[] = {0, 1, 2, 1144, 1145};
constexpr int kSearchOptionsKeys[] = {0, 1, 2, 1132, 1077, 1133, 1134, 1061, 1062};
constexpr int kSearchMethodKeys[] = {0, 1, 2, 1140, 1141, 1097, 1098, 1099, 1100};
constexpr int kSearchComKeys[] = {0, 1, 2, 1135, 1136, 1137, 1138, 1139};
constexpr int kPasswordKeys[] = {0, 1, 2, 1064, 1120, 1121, 1122};
constexpr int kChangePasswordKeys[] = {0, 1, 2, 1115, 1116, 1117, 1118, 1119};
constexpr int kSettingsSheetKeys[] = {10000, 1, 2};
constexpr int kTcpipKeys[] = {0, 1142, 1010, 1011, 1012, 1013, 1014, 1051, 1042, 1133, 1134, 1143};
constexpr int kPrinterKeys[] = {0, 1123, 1124, 1125, 1111, 1113, 1114};
constexpr int kPrintServerKeys[] = {0,    1127, 1128, 1129, 1130, 1131, 1009, 1103,
                                    1121, 1104, 1119, 1107, 1110, 1113, 1116, 1118};
constexpr int kWirelessKeys[] = {0,    1153, 1154, 1028, 1029, 1155, 1156, 1157, 1031, 1032, 1033, 1101, 1077,
                                 1078, 1079, 1080, 1081, 1082, 1083, 1084, 1085, 1087, 1072, 1073, 1060};
constexpr int kWirelessDetailKeys[] = {0,    1,    2,    1151, 1152, 1095, 1053, 1054, 1133, 1127,
                                       1094, 1001, 1089, 1132, 1128, 1130, 1093, 1002, 1091};
constexpr int kTransmittingKeys[] = {0, 1146, 1147, 1148, 1149, 1150};

const std::array kSections = {
    SectionKeys{sections::kMenu, kMenuKeys},
    SectionKeys{sections::kToolBar, kToolBarKeys},
    SectionKeys{sections::kToolBarTips, kToolBarKeys},
    SectionKeys{sections::kAboutBox, kAboutKeys},
    SectionKeys{sections::kTimeout, kTimeoutKeys},
    SectionKeys{sections::kSearchOptions, kSearchOptionsKeys},
    SectionKeys{sections::kSearchMethod, kSearchMethodKeys},
    SectionKeys{sections::kSearchCom, kSearchComKeys},
    SectionKeys{sections::kPassword, kPasswordKeys},
    SectionKeys{sections::kChangePassword, kChangePasswordKeys},
    SectionKeys{sections::kSettingsSheet, kSettingsSheetKeys},
    SectionKeys{sections::kTcpipPage, kTcpipKeys},
    SectionKeys{sections::kPrinterPage, kPrinterKeys},
    SectionKeys{sections::kPrintServerPage, kPrintServerKeys},
    SectionKeys{sections::kWirelessPage, kWirelessKeys},
    SectionKeys{sections::kWirelessDetail, kWirelessDetailKeys},
    SectionKeys{sections::kTransmitting, kTransmittingKeys},
};

}  // namespace

std::span<const NumberedEntry> NumberedEntries() { return kNumbered; }

std::span<const SectionKeys> Sections() { return kSections; }

const NumberedEntry* FindNumberedEntry(int id)
{
    const auto it =
        std::find_if(std::begin(kNumbered), std::end(kNumbered), [id](const NumberedEntry& e) { return e.id == id; });
    return it == std::end(kNumbered) ? nullptr : &*it;
}

std::span<const int> SectionKeyList(std::string_view section)
{
    for (const SectionKeys& s : kSections)
        if (section == s.name)
            return s.keys;
    return {};
}

}  // namespace kestrone
