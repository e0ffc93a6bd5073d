#include "platform/SecretMemory.h"

#include <string.h>
#include <sys/prctl.h>

namespace kestrone {

void KeepSecretsOutOfDumps() { prctl(PR_SET_DUMPABLE, 0, 0, 0, 0); }

void WipeBytes(void* data, size_t length)
{
    if (data && length)
        explicit_bzero(data, length);
}

void WipeSecret(std::string& text)
{
    // The bytes between the size and the capacity are written through resize, which is
    // defined, rather than through data() beyond size().
    text.resize(text.capacity());
    WipeBytes(text.data(), text.size());
    text.clear();
}

}  // namespace kestrone
