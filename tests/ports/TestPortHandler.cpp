// The tests' port-handler library: the six entries over device nodes it holds, so the
// program's port-handler path runs for real against the simulator's pseudo-terminals.
#include "TestPortHandler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "ports/PortHandlerApi.h"

namespace {

constexpr PH_STATUS kNotFound = 0x80000002u;
constexpr PH_STATUS kInvalid = 0x80000057u;
constexpr PH_STATUS kNotLocked = 0x80000020u;
constexpr PH_STATUS kDeviceError = 0x8000001Fu;

// The descriptor stays open from the moment the port is added until the reset. The locked flag
// belongs to the port, so all handles on it share it.
struct Port {
    std::string name;
    std::string property;
    int fd = -1;
    bool locked = false;
    unsigned mode = 0;
};

struct Handle {
    Port* port = nullptr;  // null: the enumeration
};

// Guards all the globals below; the entries take it first, and SendReceive gives it up while it
// waits for the device.
std::mutex g_mutex;
// Handles keep plain pointers to ports; holding each port by unique_ptr keeps those addresses
// valid when the vector grows.
std::vector<std::unique_ptr<Port>> g_ports;
// The set owns the open handles and is also the test of whether a caller's handle is valid.
std::set<Handle*> g_handles;
std::map<std::string, int> g_calls;
bool g_listSizeZero = false;
bool g_lockRefused = false;

// Turns each byte into one unit, which is right for ASCII names only.
std::u16string Widen(const std::string& text) { return std::u16string(text.begin(), text.end()); }

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += char(*text);
    return out;
}

// Answers a variable-size query: its size when no room is given, else the bytes.
PH_STATUS Answer(const std::u16string& units, void* out, uint32_t outSize, uint32_t* returned)
{
    // The size is in bytes and is reported even when the room is too small, so the caller can ask
    // first and allocate then.
    const uint32_t size = uint32_t(units.size() * 2);
    *returned = size;
    if (!out || outSize < size)
        return PH_BUFFER_TOO_SMALL;
    memcpy(out, units.data(), size);
    return PH_OK;
}

int64_t NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool WaitFor(int fd, short events, int64_t deadline)
{
    pollfd p{fd, events, 0};
    // Once the deadline has passed this is false without polling; a negative wait would make poll
    // block without limit.
    const int64_t left = deadline - NowMs();
    return left > 0 && poll(&p, 1, int(left)) > 0;
}

// The device's answer: three bytes to a mode switch, else one port frame.
uint32_t Expected(const uint8_t* answer, uint32_t got)
{
    // The first byte decides which kind of answer this is, so it is read alone. For a 34-byte
    // frame the result goes 1, 20, 34 as bytes arrive, and the exchange ends when the count
    // reaches it.
    if (got == 0)
        return 1;
    if (answer[0] != 0x00)
        return 3;
    return got < 20 ? 20 : uint32_t(answer[18] << 8 | answer[19]);
}

// The name refers to g_mutex, which TestPortHandlerAddPort holds around the call, not to the
// port's locked flag.
int AddPortLocked(const char* name, const char* property, const char* node)
{
    // Without O_NONBLOCK the draining loop in SendReceive would hang on an empty line.
    const int fd = open(node, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // The lock belongs to this opening of the node, so adding the same node a second time fails
    // with -1 until a reset closes the first.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return -1;
    }
    termios line{};
    // A node that is not a terminal fails here and is used as it is.
    if (tcgetattr(fd, &line) == 0) {
        cfmakeraw(&line);
        tcsetattr(fd, TCSANOW, &line);
    }
    auto port = std::make_unique<Port>();
    port->name = name;
    port->property = property;
    port->fd = fd;
    g_ports.push_back(std::move(port));
    return 0;
}

// Runs when the library is loaded, so the ports are there before the first Open. The variable
// holds entries of name, property and node, parted by bars and ended by semicolons.
__attribute__((constructor)) void ConfigureFromEnvironment()
{
    const char* ports = getenv("KESTRONE_TEST_PORTHANDLER");
    std::string text = ports ? ports : "";
    size_t at = 0;
    while (at < text.size()) {
        // The last entry may lack its semicolon; find then gives npos and the text's length takes
        // its place.
        const size_t end = std::min(text.find(';', at), text.size());
        const std::string item = text.substr(at, end - at);
        at = end + 1;
        // Without a first bar the second search also starts at npos and fails; npos + 1 would wrap
        // round to 0. Further bars stay part of the node.
        const size_t a = item.find('|'), b = item.find('|', a == std::string::npos ? a : a + 1);
        if (a == std::string::npos || b == std::string::npos)
            continue;
        AddPortLocked(item.substr(0, a).c_str(), item.substr(a + 1, b - a - 1).c_str(), item.substr(b + 1).c_str());
    }
}

// The pointer is only looked up, not followed, so a closed or made-up handle gives null.
Handle* Find(PH_HANDLE handle)
{
    auto* h = static_cast<Handle*>(handle);
    return g_handles.count(h) ? h : nullptr;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) PH_STATUS Open(const char16_t* name, PH_HANDLE* handle)
{
    std::lock_guard lock(g_mutex);
    ++g_calls["Open"];
    const std::string text = Narrow(name);
    const std::string prefix = Narrow(PH_ENUMERATION_NAME);
    // The bare prefix opens the enumeration; the prefix, a port name and a closing slash open that
    // port.
    if (!handle || text.compare(0, prefix.size(), prefix) != 0)
        return kInvalid;
    Port* port = nullptr;
    if (text.size() > prefix.size()) {
        if (text.back() != '/')
            return kNotFound;
        const std::string portName = text.substr(prefix.size(), text.size() - prefix.size() - 1);
        for (auto& p : g_ports)
            if (p->name == portName)
                port = p.get();
        if (!port)
            return kNotFound;
    }
    // The handle lives until Close or a reset deletes it.
    auto* h = new Handle{port};
    g_handles.insert(h);
    *handle = h;
    return PH_OK;
}

__attribute__((visibility("default"))) PH_STATUS Close(PH_HANDLE handle)
{
    std::lock_guard lock(g_mutex);
    ++g_calls["Close"];
    Handle* h = Find(handle);
    if (!h)
        return kInvalid;
    // Closing leaves the port's locked flag alone; Unlock clears it.
    g_handles.erase(h);
    delete h;
    return PH_OK;
}

__attribute__((visibility("default"))) PH_STATUS Lock(PH_HANDLE handle, uint32_t)
{
    std::lock_guard lock(g_mutex);
    ++g_calls["Lock"];
    Handle* h = Find(handle);
    if (!h || !h->port)
        return kInvalid;
    if (g_lockRefused)
        return kNotLocked;
    // Locking a port that is already locked succeeds, whichever handle asks.
    h->port->locked = true;
    return PH_OK;
}

__attribute__((visibility("default"))) PH_STATUS Unlock(PH_HANDLE handle)
{
    std::lock_guard lock(g_mutex);
    ++g_calls["Unlock"];
    Handle* h = Find(handle);
    if (!h || !h->port)
        return kInvalid;
    h->port->locked = false;
    return PH_OK;
}

__attribute__((visibility("default"))) PH_STATUS Ioctl(PH_HANDLE handle, uint32_t code, const void* in, uint32_t inSize,
                                                       void* out, uint32_t outSize, uint32_t* returned)
{
    std::lock_guard lock(g_mutex);
    ++g_calls["Ioctl"];
    Handle* h = Find(handle);
    if (!h || !returned)
        return kInvalid;
    *returned = 0;
    if (code == PH_IOCTL_LIST_PORTS && !h->port) {
        if (g_listSizeZero && !out)
            return PH_OK;
        std::u16string names;
        for (auto& p : g_ports)
            names += Widen(p->name) + u'\0';
        names += u'\0';
        return Answer(names, out, outSize, returned);
    }
    if (code == PH_IOCTL_PORT_PROPERTY && h->port) {
        const std::u16string key = u"PortName/QX";
        if (inSize != key.size() * 2 || memcmp(in, key.data(), inSize) != 0)
            return kNotFound;
        return Answer(Widen(h->port->property) + u'\0', out, outSize, returned);
    }
    if (code == PH_IOCTL_SET_MODE && h->port && inSize == 4) {
        memcpy(&h->port->mode, in, 4);
        return PH_OK;
    }
    return kInvalid;
}

__attribute__((visibility("default"))) PH_STATUS SendReceive(PH_HANDLE handle, const void* send, uint32_t sendLength,
                                                             uint32_t* sent, uint32_t options, uint32_t timeoutMs,
                                                             void* receive, uint32_t receiveSize, uint32_t* received)
{
    std::unique_lock lock(g_mutex);
    ++g_calls["SendReceive"];
    Handle* h = Find(handle);
    if (!h || !h->port || !sent || !received || options != PH_EXCHANGE_OPTIONS)
        return kInvalid;
    if (!h->port->locked)
        return kNotLocked;
    const int fd = h->port->fd;
    lock.unlock();
    *sent = 0;
    *received = 0;

    // What an earlier exchange left unread is not this exchange's answer.
    uint8_t scratch[256];
    while (read(fd, scratch, sizeof scratch) > 0) {}
    const int64_t deadline = NowMs() + timeoutMs;
    const auto* bytes = static_cast<const uint8_t*>(send);
    while (*sent < sendLength) {
        if (!WaitFor(fd, POLLOUT, deadline))
            return PH_TIMEOUT;
        const ssize_t n = write(fd, bytes + *sent, sendLength - *sent);
        if (n < 0 && errno != EAGAIN)
            return kDeviceError;
        *sent += uint32_t(std::max<ssize_t>(n, 0));
    }
    auto* answer = static_cast<uint8_t*>(receive);
    while (*received < Expected(answer, *received)) {
        const uint32_t want = Expected(answer, *received);
        if (want > receiveSize)
            return PH_BUFFER_TOO_SMALL;
        if (!WaitFor(fd, POLLIN, deadline))
            return PH_TIMEOUT;
        const ssize_t n = read(fd, answer + *received, want - *received);
        if (n < 0 && errno != EAGAIN)
            return kDeviceError;
        *received += uint32_t(std::max<ssize_t>(n, 0));
    }
    return PH_OK;
}

__attribute__((visibility("default"))) int TestPortHandlerAddPort(const char* name, const char* property,
                                                                  const char* node)
{
    std::lock_guard lock(g_mutex);
    return AddPortLocked(name, property, node);
}

__attribute__((visibility("default"))) void TestPortHandlerReset()
{
    std::lock_guard lock(g_mutex);
    // A Port does not close its descriptor itself. Closing it here also releases the node's flock,
    // so the node can be added again.
    for (auto& p : g_ports)
        close(p->fd);
    g_ports.clear();
    for (Handle* h : g_handles)
        delete h;
    g_handles.clear();
    g_calls.clear();
    g_listSizeZero = false;
    g_lockRefused = false;
}

__attribute__((visibility("default"))) void TestPortHandlerSetSwitch(const char* name, int on)
{
    std::lock_guard lock(g_mutex);
    // An unknown switch name changes nothing.
    if (strcmp(name, "list-size-zero") == 0)
        g_listSizeZero = on != 0;
    else if (strcmp(name, "lock-refused") == 0)
        g_lockRefused = on != 0;
}

__attribute__((visibility("default"))) int TestPortHandlerOpenHandles()
{
    std::lock_guard lock(g_mutex);
    return int(g_handles.size());
}

__attribute__((visibility("default"))) int TestPortHandlerCalls(const char* entry)
{
    std::lock_guard lock(g_mutex);
    // An entry that was never called is added to the map with 0, so the answer is 0.
    return g_calls[entry];
}

__attribute__((visibility("default"))) unsigned TestPortHandlerMode(const char* name)
{
    std::lock_guard lock(g_mutex);
    for (auto& p : g_ports)
        if (p->name == name)
            return p->mode;
    // Zero also stands for a known port whose mode was never set.
    return 0;
}

}  // extern "C"
