// Files named on the command line (secrets, targets, address plans, discover output) are
// read with a bound: a file, pipe or device longer than the bound is refused as soon as
// the bound is passed, so `--password-file /dev/zero` fails at once instead of filling
// memory. Messages name the file, never its contents.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>

namespace cli {

constexpr size_t kSecretFileLimit = 4 * 1024;  // a password, key or passphrase file
constexpr size_t kListFileLimit = 64u << 20;   // lists of devices, addresses or passwords

// What a bound reads as in a message: "4 KiB", "64 MiB".
std::string LimitText(size_t limit);

// Reads all of `path`, at most `limit` bytes. False with a message in `error` when it
// cannot be opened or read, or holds more. `othersMayRead` (when given) is set when the
// file's mode lets its group or other users read it.
bool ReadBoundedFile(const std::string& path, size_t limit, std::string& text, std::string& error,
                     bool* othersMayRead = nullptr);

// The same for a stream (standard input); `name` names it in the message.
bool ReadBoundedStream(std::istream& in, const std::string& name, size_t limit, std::string& text, std::string& error);

// The first line of `in` without its end (LF or CR LF), at most `limit` bytes; false at the
// end of the stream or, with `tooLong` set, when the line is longer.
bool ReadBoundedLine(std::istream& in, size_t limit, std::string& line, bool& tooLong);

}  // namespace cli
