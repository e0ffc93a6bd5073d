// The library's diagnostic trace: operation names, acceptance steps and hex dumps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ncf {

// The sink a session starts with: standard output, flushed after each piece.
void StandardOutputTrace(const char* text, size_t length, void* context);

// "\n NAME()\n", the first line of every public operation.
void TraceName(const char* name);

// A line built from one of the library's own fixed formats.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The hex dump: PREFIX at the start of every 16 bytes, " %02X" per byte, a newline after
// every 16th byte and one more at the end.
void HexDump(const uint8_t* data, size_t length, const char* prefix);

// The hex dump of an NVCP datagram. A request that carries a secret (SecretOffset) shows
// its data length as "**" and, in place of everything from the secret's length field on,
// one fixed mark: neither the secret nor its length can be read from the trace.
void TraceDatagram(const uint8_t* data, size_t length, const char* prefix);

// The hex dump of the port frame (kPortFrameLength bytes) in front of `datagram`; its
// length fields are shown as "**" when the datagram carries a secret.
void TracePortFrame(const uint8_t* frame, const uint8_t* datagram, size_t length, const char* prefix);

}  // namespace ncf
