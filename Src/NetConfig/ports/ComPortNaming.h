// Serial ports by number, named through texts the caller gives from its string table:
// entry 10700 gives the COM name of port n, entry 10701 a private alias name for it.
// Without a COM name text no port is present and no path is made.
//
// Thread contract: any thread; calls that make paths for the same port number change the
// same alias link, so those run one at a time.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ports {

constexpr int kComNameEntry = 10700;
constexpr int kComAliasEntry = 10701;

// The raw texts of entries 10700 and 10701, each missing when the caller's table lacks it
// (or gives it empty). No COM name: no names given.
struct ComPortNames {
    std::optional<std::string> comName;    // entry 10700, e.g. "COM%d"
    std::optional<std::string> aliasName;  // entry 10701, e.g. "KESTRONECOM%d"
};

// Fills the first "%d" of `format` with n and turns "%%" into "%"; anything else,
// other conversions included, stays text as it is.
std::string FillNumber(std::string_view format, int n);

}  // namespace ports

// True when the DOS device named by the COM name with n leads to a usable serial port.
bool IsComPortPresent(int n, const ports::ComPortNames& names);
// The lowest n in 1-256 that is present; -1 when there is none.
int FindFirstComPort(const ports::ComPortNames& names);
// Name (the COM name with n) and the path that opens serial port n: through the alias name
// with n (empty when missing), defined anew on every call, pointing at the name's first
// target that is not a spooler pipe; the name's own path when every target is such a pipe
// or the alias cannot be defined. Sets nothing without a COM name.
void MakeComPortPath(int n, const ports::ComPortNames& names, std::string* name, std::string* path);
