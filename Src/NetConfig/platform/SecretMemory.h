// Keeping secrets (passwords, WEP keys, passphrases) out of reach once the program holds
// them: the process is made non-dumpable, so no core file, ptrace or /proc/PID/mem of
// another process of the user reads them, and each buffer that held one is wiped once it
// is no longer needed (explicit_bzero, which the compiler may not drop as a dead store).
#pragma once

#include <cstddef>
#include <string>

namespace kestrone {

// From now on the process is not dumpable (PR_SET_DUMPABLE 0): call before the first
// secret is read. Lasts until the process ends or runs another program.
void KeepSecretsOutOfDumps();

void WipeBytes(void* data, size_t length);

// Wipes every byte the string's buffer holds (its whole capacity, where earlier, longer
// contents may remain) and empties it.
void WipeSecret(std::string& text);

// A string wiped when it goes: a buffer that a secret passes through.
struct WipedString {
    std::string value;
    WipedString() = default;
    WipedString(const WipedString&) = delete;
    WipedString& operator=(const WipedString&) = delete;
    ~WipedString() { WipeSecret(value); }
};

// A QString or QByteArray: its buffer when this is the buffer's only holder (a shared
// buffer is wiped by the holder that keeps it last), then emptied.
template <typename QtText>
void WipeSecret(QtText& text)
{
    if (text.isDetached())
        WipeBytes(text.data(), size_t(text.capacity()) * sizeof *text.data());
    text.clear();
}

}  // namespace kestrone
