// The port-handler library, loaded at run time. Every operation loads it first (once
// loaded it stays until the object goes) and looks its entry up by name on first use;
// without the library or the entry the result is PH_NOT_LOADED, otherwise the entry's.
//
// Thread contract: used from one thread (the user-interface thread); entries are
// resolved without a lock.
#pragma once

#include <string>
#include <vector>

#include "ports/PortHandlerApi.h"

class CPHFunc {
public:
    // Searches the installation folder first, then the system's normal library search.
    CPHFunc();
    // Searches these files in order (a name without '/' goes through the normal search).
    explicit CPHFunc(std::vector<std::string> candidates);
    CPHFunc(const CPHFunc&) = delete;
    CPHFunc& operator=(const CPHFunc&) = delete;
    virtual ~CPHFunc();

    PH_STATUS Open(const char16_t* name, PH_HANDLE* handle);
    PH_STATUS Close(PH_HANDLE handle);
    PH_STATUS Lock(PH_HANDLE handle, uint32_t param);
    PH_STATUS Unlock(PH_HANDLE handle);
    PH_STATUS SendReceive(PH_HANDLE handle, const void* send, uint32_t sendLength, uint32_t* sent, uint32_t options,
                          uint32_t timeoutMs, void* receive, uint32_t receiveSize, uint32_t* received);
    PH_STATUS Ioctl(PH_HANDLE handle, uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                    uint32_t* returned);

    bool IsLoaded() const { return m_module != nullptr; }
    // Replaces the files searched; takes effect while no library is loaded.
    void SetCandidates(std::vector<std::string> candidates);

    // The production search: the library in the installation folder, then by name.
    static std::vector<std::string> DefaultCandidates();

private:
    enum Entry { kOpen, kClose, kLock, kUnlock, kSendReceive, kIoctl, kEntryCount };
    bool LoadPortHandler();
    void* Resolve(Entry entry);

    std::vector<std::string> m_candidates;
    void* m_module = nullptr;
    void* m_entries[kEntryCount] = {};
};

// The program's one loader, alive for the whole run; every CUSBPortSupport uses it.
extern CPHFunc g_phFunc;
