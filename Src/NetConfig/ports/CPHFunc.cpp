#include "ports/CPHFunc.h"

#include <dlfcn.h>

namespace {

// Indexed by Entry, so the order must match that enum; a swap would call a function through the
// wrong type.
constexpr const char* kEntryNames[] = {"Open", "Close", "Lock", "Unlock", "SendReceive", "Ioctl"};

}  // namespace

// Constructing it loads nothing; the first operation does.
CPHFunc g_phFunc;

std::vector<std::string> CPHFunc::DefaultCandidates() { return {"/opt/NORVA/Parlow/libParlow.so", "libNorvaPH.so"}; }

CPHFunc::CPHFunc() : m_candidates(DefaultCandidates()) {}

CPHFunc::CPHFunc(std::vector<std::string> candidates) : m_candidates(std::move(candidates)) {}

CPHFunc::~CPHFunc()
{
    if (m_module)
        dlclose(m_module);
}

void CPHFunc::SetCandidates(std::vector<std::string> candidates)
{
    // Once a library is open the list is no longer consulted, and cached entries point into that
    // library.
    if (!m_module)
        m_candidates = std::move(candidates);
}

bool CPHFunc::LoadPortHandler()
{
    for (const std::string& file : m_candidates) {
        if (m_module)
            break;
        // RTLD_NOW makes a library with unresolved functions fail here, so the next candidate gets
        // its turn, rather than at a later call.
        m_module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    }
    return m_module != nullptr;
}

void* CPHFunc::Resolve(Entry entry)
{
    if (!LoadPortHandler())
        return nullptr;
    // A name the library lacks stays null and is looked up again next time.
    if (!m_entries[entry])
        m_entries[entry] = dlsym(m_module, kEntryNames[entry]);
    return m_entries[entry];
}

PH_STATUS CPHFunc::Open(const char16_t* name, PH_HANDLE* handle)
{
    auto f = reinterpret_cast<PH_OpenFn>(Resolve(kOpen));
    return f ? f(name, handle) : PH_NOT_LOADED;
}

PH_STATUS CPHFunc::Close(PH_HANDLE handle)
{
    auto f = reinterpret_cast<PH_CloseFn>(Resolve(kClose));
    return f ? f(handle) : PH_NOT_LOADED;
}

PH_STATUS CPHFunc::Lock(PH_HANDLE handle, uint32_t param)
{
    auto f = reinterpret_cast<PH_LockFn>(Resolve(kLock));
    return f ? f(handle, param) : PH_NOT_LOADED;
}

PH_STATUS CPHFunc::Unlock(PH_HANDLE handle)
{
    auto f = reinterpret_cast<PH_UnlockFn>(Resolve(kUnlock));
    return f ? f(handle) : PH_NOT_LOADED;
}

PH_STATUS CPHFunc::SendReceive(PH_HANDLE handle, const void* send, uint32_t sendLength, uint32_t* sent,
                               uint32_t options, uint32_t timeoutMs, void* receive, uint32_t receiveSize,
                               uint32_t* received)
{
    auto f = reinterpret_cast<PH_SendReceiveFn>(Resolve(kSendReceive));
    return f ? f(handle, send, sendLength, sent, options, timeoutMs, receive, receiveSize, received) : PH_NOT_LOADED;
}

PH_STATUS CPHFunc::Ioctl(PH_HANDLE handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                         uint32_t* returned)
{
    auto f = reinterpret_cast<PH_IoctlFn>(Resolve(kIoctl));
    return f ? f(handle, code, in, inSize, out, outSize, returned) : PH_NOT_LOADED;
}
