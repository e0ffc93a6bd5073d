#include "NcfTrace.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <string>

#include "NCFLib.h"
#include "NcfFrame.h"

namespace {

void StdoutSink(const char* text, size_t length, void*)
{
    fwrite(text, 1, length, stdout);
    fflush(stdout);
}

NCFTraceSink g_sink = StdoutSink;
void* g_context = nullptr;

void Emit(const std::string& text)
{
    if (g_sink && !text.empty())
        g_sink(text.data(), text.size(), g_context);
}

}  // namespace

void NCFSetTraceSink(NCFTraceSink sink, void* context)
{
    g_sink = sink;
    g_context = context;
}

void NCFTraceToStdout() { NCFSetTraceSink(StdoutSink, nullptr); }

namespace ncf {

void TraceName(const char* name)
{
    Emit(std::string("\n ") + name + "()\n");
}

void Trace(const char* format, ...)
{
    if (!g_sink)
        return;
    char line[512];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        Emit(std::string(line, std::min<size_t>(size_t(n), sizeof line - 1)));
}

static void Dump(const uint8_t* data, size_t length, const char* prefix, size_t maskFrom)
{
    if (!g_sink)
        return;
    std::string out;
    out.reserve(length * 3 + length / 16 * 3 + 4);
    char cell[4];
    for (size_t i = 0; i < length; ++i) {
        if (i % 16 == 0)
            out += prefix;
        if (i >= maskFrom) {
            out += " **";
        } else {
            snprintf(cell, sizeof cell, " %02X", data[i]);
            out += cell;
        }
        if (i % 16 == 15)
            out += '\n';
    }
    out += '\n';
    Emit(out);
}

void HexDump(const uint8_t* data, size_t length, const char* prefix)
{
    Dump(data, length, prefix, SIZE_MAX);
}

void TraceDatagram(const uint8_t* data, size_t length, const char* prefix)
{
    Dump(data, length, prefix, LockCommandPasswordOffset(data, length));
}

}  // namespace ncf
