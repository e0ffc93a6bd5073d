// "String Table" entries that more than one window shows, declared once here so that two
// files cannot drift to different numbers for the same text. An entry only one file shows
// stays beside its use.
#pragma once

namespace kestrone::entries {

inline constexpr int kConflictTitle = 129;        // caption of the box about another copy running
inline constexpr int kListHeaderAddress = 10100;  // first device-list header: the IP address
inline constexpr int kListHeaderMask = 10104;     // the subnet mask header
inline constexpr int kAlreadyRunning = 20035;     // another copy or a sibling tool is running
inline constexpr int kConfirmTransmit = 20014;    // Yes/No before a write, with the seconds it takes
inline constexpr int kReady = 40000;              // status bar when nothing is going on

}  // namespace kestrone::entries
