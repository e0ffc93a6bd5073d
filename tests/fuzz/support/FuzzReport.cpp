/*
 * Holds the success flag for the whole process and ends the process with a message on stderr when
 * a property is broken.
 */
#include "FuzzReport.h"

#include <cstdio>
#include <cstdlib>

namespace fuzz {
namespace {
bool g_reached = false;
}

// One success sticks: a later false does not clear it, only ResetReached() does.
void Reached(bool success) { g_reached = g_reached || success; }
bool WasReached() { return g_reached; }
void ResetReached() { g_reached = false; }

void Fail(const std::string& what)
{
    fprintf(stderr, "fuzz property violated: %s\n", what.c_str());
    fflush(stderr);
    abort();
}

std::string Hex(const std::vector<uint8_t>& bytes, size_t limit)
{
    std::string out;
    // Two digits, a space and the terminator fill the four bytes exactly.
    char cell[4];
    for (size_t i = 0; i < bytes.size() && i < limit; ++i) {
        snprintf(cell, sizeof cell, "%02X ", bytes[i]);
        out += cell;
    }
    if (bytes.size() > limit)
        out += "...";
    return out;
}

void ExpectSameRuns(const Record& first, const Record& second, const char* what)
{
    if (first == second)
        return;
    const auto& a = first.bytes();
    const auto& b = second.bytes();
    // If one record is the start of the other, this stops at the shorter size: 10 and 12 bytes
    // report byte 10 of 10/12.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    Fail(std::string(what) + ": the result depends on bytes that did not arrive (first difference at record byte " +
         std::to_string(at) + " of " + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ")");
}

}  // namespace fuzz
