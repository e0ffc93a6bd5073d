/*
 * Builds peers that answer the library's port code from a script, one over a socket pair and one
 * through a port handler loaded at run time. Each factory keeps its own copy of the answers, so
 * every peer made from it begins with the first answer, whatever the filling. With the line peer
 * the readiness question moves the script on; with the handler peer each exchange does. Both
 * record what the library sent, and Received() hands that back.
 */
#include "ScriptedPorts.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "FuzzPortHandler.h"
#include "ports/CPHFunc.h"
#include "ports/CPortSupport.h"
#include "ports/CUSBPortSupport.h"
#include "protocol/NcfState.h"

namespace fuzz {
namespace {

constexpr uint8_t kNotReady = 0x04;

void FillReceiveArea(uint8_t filling) { memset(ncf::State().receiveArea, filling, sizeof ncf::State().receiveArea); }

// A line is a byte stream without datagram boundaries: datagrams of 3 and 5 bytes wait there as 8
// bytes in a row.
std::vector<uint8_t> Joined(const Answer& answer)
{
    std::vector<uint8_t> bytes;
    for (const Datagram& d : answer.datagrams)
        bytes.insert(bytes.end(), d.begin(), d.end());
    return bytes;
}

class LinePort : public CPortSupport {
public:
    LinePort(std::deque<Answer> answers, uint8_t filling) : m_script(std::move(answers)), m_filling(filling)
    {
        NewLine({});
        ResetTimeouts();
    }
    ~LinePort() override
    {
        Collect();
        CloseLine();
    }

    bool IsReady() override
    {
        // The script moves on even when the port then reports itself not ready; control 0x04 gives
        // false, 0x03 gives true.
        const Answer answer = m_script.Next();
        NewLine(Joined(answer));
        FillReceiveArea(m_filling);
        return !(answer.control & kNotReady);
    }

    std::vector<Datagram> Writes()
    {
        // Writes are otherwise collected only when a line is replaced, so those on the current
        // line are fetched here.
        Collect();
        return m_writes;
    }

private:
    // A fresh line with `bytes` waiting on it and nothing after them.
    void NewLine(const std::vector<uint8_t>& bytes)
    {
        // Collecting comes first, because closing the old line would lose what the library wrote
        // on it.
        Collect();
        CloseLine();
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            Fail("socketpair: " + std::string(strerror(errno)));
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t n = write(ends[1], bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                Fail("line write: " + std::string(strerror(errno)));
            done += size_t(n);
        }
        // Only the far end's sending stops: the library reads the waiting bytes and then end of
        // file, while its own writes still get through.
        shutdown(ends[1], SHUT_WR);
        fcntl(ends[0], F_SETFL, fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        m_hPort = ends[0];
        m_far = ends[1];
    }

    // What the library wrote on the current line.
    void Collect()
    {
        if (m_far < 0)
            return;
        Datagram written;
        uint8_t chunk[4096];
        ssize_t n;
        while ((n = recv(m_far, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
            written.insert(written.end(), chunk, chunk + n);
        // A line without writes adds no entry, so positions in m_writes need not match positions
        // in the script.
        if (!written.empty())
            m_writes.push_back(std::move(written));
    }

    void CloseLine()
    {
        if (m_hPort != INVALID_PORT_HANDLE)
            close(int(m_hPort));
        if (m_far >= 0)
            close(m_far);
        m_hPort = INVALID_PORT_HANDLE;
        m_far = -1;
    }

    AnswerScript m_script;
    uint8_t m_filling;
    int m_far = -1;
    std::vector<Datagram> m_writes;
};

class LinePeer : public Peer {
public:
    LinePeer(std::deque<Answer> answers, uint8_t filling) : m_port(std::move(answers), filling) {}
    CPortSupport* Port() override { return &m_port; }
    std::vector<Datagram> Received() override { return m_port.Writes(); }

private:
    LinePort m_port;
};

// The fuzz port handler, loaded once; the program's loader finds the same instance.
FuzzPortHandlerSetExchangeFn ExchangeSetter()
{
    // The module is never closed, so the function pointer stays valid until the process ends.
    static FuzzPortHandlerSetExchangeFn setter = [] {
        void* module = dlopen(FUZZ_PORT_HANDLER, RTLD_NOW | RTLD_LOCAL);
        if (!module)
            Fail(std::string("cannot load the fuzz port handler: ") + dlerror());
        return reinterpret_cast<FuzzPortHandlerSetExchangeFn>(dlsym(module, "FuzzPortHandlerSetExchange"));
    }();
    return setter;
}

class HandlerPeer : public Peer {
public:
    HandlerPeer(std::deque<Answer> answers, uint8_t filling)
        : m_script(std::move(answers)), m_filling(filling), m_handler({FUZZ_PORT_HANDLER}), m_port(&m_handler)
    {
        ExchangeSetter()(&HandlerPeer::Exchange, this);
        if (!m_port.Open(kFuzzPortPath, nullptr) || !m_port.UsesPortHandler())
            Fail("the port did not open through the fuzz port handler");
    }
    // Takes the peer's address back before the peer is gone.
    ~HandlerPeer() override { ExchangeSetter()(nullptr, nullptr); }
    CPortSupport* Port() override { return &m_port; }
    std::vector<Datagram> Received() override { return m_sent; }

private:
    static PH_STATUS Exchange(const uint8_t* send, uint32_t sendLength, uint8_t* receive, uint32_t receiveSize,
                              uint32_t* received, void* context)
    {
        auto* self = static_cast<HandlerPeer*>(context);
        self->m_sent.emplace_back(send, send + sendLength);
        const Answer answer = self->m_script.Next();
        // Filled before the status is chosen, so a time-out or a failure leaves the filling behind
        // too.
        memset(receive, self->m_filling, receiveSize);
        *received = 0;
        // Silence is decided before the control bits are looked at.
        if (answer.datagrams.empty())
            return PH_TIMEOUT;
        // Control 0x08 gives 2, a failure; 0x0C gives 3, which no case names, so it answers like
        // 0.
        switch ((answer.control >> 2) & 3) {
        case 1: return PH_TIMEOUT;
        case 2: return kFuzzPortHandlerFailure;
        default: break;
        }
        const Datagram& reply = answer.datagrams.front();
        *received = uint32_t(std::min<size_t>(reply.size(), receiveSize));
        // An empty reply is still PH_OK with length 0; its data pointer may be null and must not
        // reach memcpy.
        if (*received > 0)
            memcpy(receive, reply.data(), *received);
        return PH_OK;
    }

    AnswerScript m_script;
    uint8_t m_filling;
    // Declared before m_port, which holds its address: built first, destroyed last.
    CPHFunc m_handler;
    CUSBPortSupport m_port;
    std::vector<Datagram> m_sent;
};

}  // namespace

PeerFactory LineScript(const std::deque<Answer>& answers)
{
    return [answers](uint8_t filling) { return std::make_unique<LinePeer>(answers, filling); };
}

PeerFactory HandlerScript(const std::deque<Answer>& answers)
{
    return [answers](uint8_t filling) { return std::make_unique<HandlerPeer>(answers, filling); };
}

}  // namespace fuzz
