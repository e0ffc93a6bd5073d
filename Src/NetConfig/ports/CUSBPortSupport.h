// A USB interface of the printer: its printer node opened directly, or, when another
// component holds the node, the same interface reached through the port-handler library.
#pragma once

#include <termios.h>

#include "ports/CPHFunc.h"
#include "ports/CPortSupport.h"

class CUSBPortSupport : public CPortSupport {
public:
    // `phFunc` (not owned) is the loader used when the node is busy; normally &g_phFunc.
    explicit CUSBPortSupport(CPHFunc* phFunc);
    ~CUSBPortSupport() override;  // ClosePort
    // Opens the node at `path`; when that fails, finds the port-handler port whose
    // "PortName/QX" property is `path`, locks it and sets its mode. `param` is unused.
    bool Open(const char* path, const void* param) override;
    bool UsesPortHandler() override { return m_bPortHandler; }

    void ClosePort();
    // Walks the port handler's ports for the one that names `path`; keeps its handle.
    bool OpenThroughPortHandler(const char* path);
    // True when the port's "PortName/QX" property equals `path`, letter case aside.
    bool MatchPortName(PH_HANDLE handle, const char* path);
    // One exchange through the port handler (only while UsesPortHandler() is true,
    // PH_NOT_LOADED otherwise): the status of its SendReceive, unchanged.
    PH_STATUS Transact(const void* send, uint32_t sendLength, uint32_t* sent, uint32_t timeoutMs, void* receive,
                       uint32_t receiveSize, uint32_t* received);

    // Longest port-handler port name formed, terminator included.
    static constexpr size_t kMaxPortName = 260;

private:
    PH_HANDLE PortHandlerHandle() const { return reinterpret_cast<PH_HANDLE>(m_hPort); }
    bool OpenNode(const char* path);

    CPHFunc* m_pPHFunc;
    bool m_bPortHandler = false;
    termios m_savedLine{};  // a node that is a terminal is switched to raw bytes while open
    bool m_haveSavedLine = false;
};
