// Serial ports by number, named through the main window's string table: entry 10700
// gives the COM name of port n, entry 10701 a private alias name for it. Without a
// registered text source (no main window) no port is present and no path is made.
//
// Thread contract: one thread at a time (the user-interface thread).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace ports {

constexpr int kComNameEntry = 10700;
constexpr int kComAliasEntry = 10701;

// Gives the raw text of a "String Table" entry, or nothing when it is missing.
using ComPortTextSource = std::function<std::optional<std::string>(int id)>;

// Registered by the main window; an empty function means there is none.
void SetComPortTextSource(ComPortTextSource source);
bool HasComPortTextSource();

// Fills the first "%d" of `format` with n and turns "%%" into "%"; anything else,
// other conversions included, stays text as it is.
std::string FillNumber(std::string_view format, int n);

}  // namespace ports

// True when the DOS device named by entry 10700 with n leads to a usable serial port.
bool IsComPortPresent(int n);
// The lowest n in 1-256 that is present; -1 when there is none.
int FindFirstComPort();
// Name (entry 10700 with n) and the path that opens serial port n: through the alias of
// entry 10701, defined anew on every call, pointing at the name's first target that is
// not a spooler pipe; the name's own path when every target is such a pipe or the alias
// cannot be defined. Sets nothing without a main window.
void MakeComPortPath(int n, std::string* name, std::string* path);
