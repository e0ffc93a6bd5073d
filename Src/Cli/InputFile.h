// Files named on the command line where "-" names standard input, as it does for other
// programs: `kestrone discover --json | kestrone set --from-discover - ...`. Standard input
// can be read once, so at most one option of a command may name it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace cli {

bool IsStandardInput(const std::string& path);

// How `path` is named in messages: "standard input" for "-", else the path.
std::string InputName(const std::string& path);

// Reads all of `path`, or of standard input for "-", at most `limit` bytes, as
// ReadBoundedFile does (`othersMayRead` stays false for standard input). False with a message.
bool ReadInputFile(const std::string& path, size_t limit, std::string& text, std::string& error,
                   bool* othersMayRead = nullptr);

// `readers`: the options of one command line that read standard input. False with a message
// naming them when there is more than one.
bool OneReaderOfStandardInput(const std::vector<std::string>& readers, std::string& error);

}  // namespace cli
