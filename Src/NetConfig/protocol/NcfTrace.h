// The library's diagnostic trace: operation names, acceptance steps and hex dumps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ncf {

// "\n NAME()\n", the first line of every public operation.
void TraceName(const char* name);

// A line built from one of the library's own fixed formats.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The hex dump: PREFIX at the start of every 16 bytes, " %02X" per byte, a newline after
// every 16th byte and one more at the end.
void HexDump(const uint8_t* data, size_t length, const char* prefix);

// The hex dump of an NVCP datagram; the password bytes of a lock command are shown as "**".
void TraceDatagram(const uint8_t* data, size_t length, const char* prefix);

}  // namespace ncf
