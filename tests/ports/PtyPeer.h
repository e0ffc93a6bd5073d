// The far end of a pseudo-terminal, scripted by a test: it reads exactly what the
// program wrote to the port and writes the device's answers, byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

class PtyPeer {
public:
    PtyPeer();  // raw line; the test fails if the terminal cannot be made
    ~PtyPeer();
    PtyPeer(const PtyPeer&) = delete;
    PtyPeer& operator=(const PtyPeer&) = delete;

    // The slave end, which the program opens as its port.
    const std::string& path() const { return m_slavePath; }
    // A descriptor of the slave end, for reading the line settings the program made.
    int slaveFd() const { return m_slaveHold; }

    // The next `count` bytes the program wrote, or fewer when `waitMs` passed first.
    Bytes Read(size_t count, int waitMs = 3000);
    // Everything that arrives within `waitMs` of quiet.
    Bytes ReadQuiet(int waitMs = 200);
    void Write(const Bytes& bytes);

    // Runs `script` on a thread of its own; Join waits for it.
    void Serve(std::function<void(PtyPeer&)> script);
    void Join();

private:
    int m_master = -1;
    int m_slaveHold = -1;  // keeps the terminal from hanging up between the program's opens
    std::string m_slavePath;
    std::thread m_thread;
};

// An NVCP reply: "NORVA", `type`, the function code, the result word, `data` with its length.
Bytes NvcpReply(char type, uint32_t function, uint16_t result, const Bytes& data);
// The port frame for `datagram`, followed by it.
Bytes Framed(const Bytes& datagram);
Bytes operator+(Bytes a, const Bytes& b);

}  // namespace testsupport
