// The fuzz port handler library (see FuzzPortHandler.h): the enumeration, one port, and
// send-and-receive through the harness's exchange function.
#include "FuzzPortHandler.h"

#include <cstring>
#include <string>

namespace {

// A handle is the address of one of the two static objects below, so opening allocates nothing,
// closing frees nothing, and the same port can be opened again at any time.
struct Handle {
    bool enumeration;
};
Handle g_enumeration{true};
Handle g_port{false};
FuzzPortHandlerExchangeFn g_exchange = nullptr;
void* g_context = nullptr;

constexpr PH_STATUS kNotFound = 0x80000002u;
constexpr PH_STATUS kInvalid = 0x80000057u;

// Gives text out so that the caller can ask for the size first: `returned` gets the full byte
// count even when the area is null or too small, and then nothing is copied. The count is in
// bytes, two per unit: "FUZZ" with two terminators is 6 units, so 12 bytes.
PH_STATUS Sized(const std::u16string& units, void* out, uint32_t outSize, uint32_t* returned)
{
    const uint32_t size = uint32_t(units.size() * 2);
    if (returned)
        *returned = size;
    if (!out || outSize < size)
        return PH_BUFFER_TOO_SMALL;
    memcpy(out, units.data(), size);
    return PH_OK;
}

bool Known(PH_HANDLE handle) { return handle == &g_enumeration || handle == &g_port; }

}  // namespace

#define FUZZ_PH_ENTRY extern "C" __attribute__((visibility("default")))

FUZZ_PH_ENTRY void FuzzPortHandlerSetExchange(FuzzPortHandlerExchangeFn exchange, void* context)
{
    g_exchange = exchange;
    g_context = context;
}

// A null name counts as empty and is not found. `handle` is written only on success and must not
// be null.
FUZZ_PH_ENTRY PH_STATUS Open(const char16_t* name, PH_HANDLE* handle)
{
    const std::u16string n = name ? name : u"";
    if (n == PH_ENUMERATION_NAME)
        *handle = &g_enumeration;
    else if (n == std::u16string(PH_ENUMERATION_NAME) + u"FUZZ/")
        *handle = &g_port;
    else
        return kNotFound;
    return PH_OK;
}

FUZZ_PH_ENTRY PH_STATUS Close(PH_HANDLE handle) { return Known(handle) ? PH_OK : kInvalid; }
FUZZ_PH_ENTRY PH_STATUS Lock(PH_HANDLE handle, uint32_t) { return handle == &g_port ? PH_OK : kInvalid; }
FUZZ_PH_ENTRY PH_STATUS Unlock(PH_HANDLE handle) { return handle == &g_port ? PH_OK : kInvalid; }

FUZZ_PH_ENTRY PH_STATUS Ioctl(PH_HANDLE handle, uint32_t code, const void*, uint32_t, void* out, uint32_t outSize,
                              uint32_t* returned)
{
    // The terminators are appended one by one because a literal holding them would be cut at its
    // first null.
    if (handle == &g_enumeration && code == PH_IOCTL_LIST_PORTS)
        return Sized(std::u16string(u"FUZZ") + u'\0' + u'\0', out, outSize, returned);
    if (handle == &g_port && code == PH_IOCTL_PORT_PROPERTY) {
        const std::string path = kFuzzPortPath;
        return Sized(std::u16string(path.begin(), path.end()) + u'\0', out, outSize, returned);
    }
    if (handle == &g_port && code == PH_IOCTL_SET_MODE)
        return PH_OK;
    return kInvalid;
}

// The whole request is reported as sent before the exchange runs, so `sent` is set even if the
// exchange then fails. The status and `received` come from the exchange function.
FUZZ_PH_ENTRY PH_STATUS SendReceive(PH_HANDLE handle, const void* send, uint32_t sendLength, uint32_t* sent,
                                    uint32_t options, uint32_t, void* receive, uint32_t receiveSize, uint32_t* received)
{
    if (handle != &g_port || !g_exchange || !sent || !received || options != PH_EXCHANGE_OPTIONS)
        return kInvalid;
    *sent = sendLength;
    return g_exchange(static_cast<const uint8_t*>(send), sendLength, static_cast<uint8_t*>(receive), receiveSize,
                      received, g_context);
}
