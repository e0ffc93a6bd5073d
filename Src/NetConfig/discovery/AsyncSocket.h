// An asynchronous IPv4 datagram socket: non-blocking, with a readable notification that
// calls the virtual OnReceive on the thread that created the socket, from that thread's
// Qt event loop.
//
// Thread contract: Create, Close, the destructor and OnReceive run on the creating
// thread, which must run a Qt event loop for notifications to arrive.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class QSocketNotifier;

class CAsyncSocket {
public:
    CAsyncSocket();
    virtual ~CAsyncSocket();
    CAsyncSocket(const CAsyncSocket&) = delete;
    CAsyncSocket& operator=(const CAsyncSocket&) = delete;

    // Creates the socket on any local address and `port` (0: the system picks one) and
    // arms the readable notification. False, with LastError set, on failure.
    bool Create(uint16_t port = 0);
    void Close();
    bool IsOpen() const { return m_socket >= 0; }

    bool SetBroadcast(bool enable);
    // Bytes sent, or -1 with LastError set. Address in network byte order.
    int SendTo(const void* data, size_t length, uint32_t address, uint16_t port);
    // Bytes received (one datagram), or -1 with LastError set (EAGAIN when none waits).
    // A datagram that carries the kernel's drop counter (SO_RXQ_OVFL) updates DropCounter.
    int ReceiveFrom(void* buffer, size_t size, uint32_t& address, uint16_t& port);
    // The kernel's drop counter as the last datagram received carried it (0 until one did).
    uint32_t DropCounter() const { return m_dropCounter; }
    // The socket's descriptor, for options the class does not wrap; -1 when closed.
    int Descriptor() const { return m_socket; }
    // The local port, host byte order; 0 when the socket is closed.
    uint16_t LocalPort() const;
    int LastError() const { return m_lastError; }

protected:
    // A datagram can be read. Called on the creating thread.
    virtual void OnReceive(int errorCode);

private:
    int m_socket = -1;
    int m_lastError = 0;
    uint32_t m_dropCounter = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
