// The string table behind kestrone discover and the serial port names: the English string
// file, so the engine, the store and the port naming see the same entries as in the
// program's windows (the status text of a device without one, the board names that set
// flags, the COM port name format, given to the port functions through
// kestrone::ComPortNamesFrom).
#pragma once

#include <functional>
#include <string>

#include <QString>

namespace cli {

// An entry's text by its number; empty for an entry the file lacks.
using StringLookup = std::function<QString(int id)>;

struct EnglishStrings {
    StringLookup lookup;  // always set; empty texts when the file was not read
    std::string error;    // empty when the file was read, else what went wrong
};

// Loads EN/String.ini from the Resources folder found beside the executable or in the
// installed place (platform::FindResourcesFolder).
EnglishStrings LoadEnglishStrings();

}  // namespace cli
