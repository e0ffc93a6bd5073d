#include "protocol/NcfTrace.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

#include "protocol/NCFLib.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfSession.h"
#include "protocol/NcfState.h"

namespace {

void Emit(const std::string& text)
{
    const ncf::Session& session = ncf::CurrentSession();
    if (session.traceSink && !text.empty())
        session.traceSink(text.data(), text.size(), session.traceContext);
}

}  // namespace

void NCFSetTraceSink(NCFTraceSink sink, void* context)
{
    ncf::Session& session = ncf::CurrentSession();
    session.traceSink = sink;
    session.traceContext = context;
}

void NCFTraceToStdout() { NCFSetTraceSink(ncf::StandardOutputTrace, nullptr); }

namespace ncf {

void StandardOutputTrace(const char* text, size_t length, void*)
{
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

void TraceName(const char* name) { Emit(std::string("\n ") + name + "()\n"); }

void Trace(const char* format, ...)
{
    if (!CurrentSession().traceSink)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        Emit(std::string(line, std::min<size_t>(size_t(n), sizeof line - 1)));
}

namespace {

constexpr char kSecretMark[] = " <hidden>";

// Byte positions shown as "**"; a zero width masks nothing.
struct MaskedField {
    size_t at = 0;
    size_t width = 0;
    // The test i >= at comes first, so the unsigned subtraction cannot wrap; a field at 12 with
    // width 2 holds 12 and 13.
    bool Holds(size_t i) const { return i >= at && i - at < width; }
};

// The dump of data[0, length); from `cutFrom` on the bytes are left out and kSecretMark
// stands for all of them.
void Dump(const uint8_t* data, size_t length, const char* prefix, MaskedField first = {}, MaskedField second = {},
          size_t cutFrom = SIZE_MAX)
{
    if (!CurrentSession().traceSink)
        return;
    const size_t shown = std::min(length, cutFrom);
    std::string out;
    out.reserve(shown * 3 + shown / 16 * 3 + sizeof kSecretMark + 4);
    char cell[4];
    for (size_t i = 0; i < shown; ++i) {
        if (i % 16 == 0)
            out += prefix;
        if (first.Holds(i) || second.Holds(i)) {
            out += " **";
        } else {
            snprintf(cell, sizeof cell, " %02X", data[i]);
            out += cell;
        }
        if (i % 16 == 15)
            out += '\n';
    }
    if (shown < length) {
        if (shown % 16 == 0)
            out += prefix;
        out += kSecretMark;
        out += '\n';
    }
    out += '\n';
    Emit(out);
}

}  // namespace

void HexDump(const uint8_t* data, size_t length, const char* prefix) { Dump(data, length, prefix); }

void TraceDatagram(const uint8_t* data, size_t length, const char* prefix)
{
    const size_t secret = SecretOffset(data, length);
    if (secret == SIZE_MAX)
        return Dump(data, length, prefix);
    // Bytes 12 and 13 are the last two of the 14-byte header.
    Dump(data, length, prefix, MaskedField{12, 2}, {}, secret);
}

void TracePortFrame(const uint8_t* frame, const uint8_t* datagram, size_t length, const char* prefix)
{
    if (SecretOffset(datagram, length) == SIZE_MAX)
        return Dump(frame, kPortFrameLength, prefix);
    Dump(frame, kPortFrameLength, prefix, MaskedField{6, 2}, MaskedField{18, 2});
}

}  // namespace ncf
