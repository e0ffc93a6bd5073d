// The serial port names of a string table (entries 10700 and 10701), as the window and the
// command line give them to the port functions. Read when they are needed, so a language
// loaded since gives its own.
#pragma once

#include <functional>

#include <QString>

#include "ports/ComPortNaming.h"

class CStringTable;

namespace kestrone {

// An empty text counts as missing.
ports::ComPortNames ComPortNamesFrom(const std::function<QString(int id)>& lookup);
ports::ComPortNames ComPortNamesFrom(const CStringTable& table);

}  // namespace kestrone
