#include "DeviceSim/SimLog.h"

#include <chrono>
#include <fstream>

namespace sim {
namespace {

uint64_t WallMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// Where the secret of a set request starts (datagram offset), or 0 when it carries none:
// the password of a lock command, the WEP keys, the passphrase.
size_t SecretStart(const Request& r)
{
    if (r.type != 'S' && r.type != 'I')
        return 0;
    // Offsets count from the start of the datagram. For the WEP keys, the mask, count and length
    // at data bytes 7-9 stay readable and hiding starts at 10; for the passphrase, only the length
    // at 6 does.
    switch (r.function) {
    case 0x00000100: return kNvcpHeader + 11;
    case 0x00000052: return kNvcpHeader + 10;
    case 0x00000065: return kNvcpHeader + 7;
    default: return 0;
    }
}

}  // namespace

std::string MaskedHex(const uint8_t* data, size_t length)
{
    const Request r = ParseRequest(data, length);
    const size_t secret = r.valid ? SecretStart(r) : 0;
    // A request that ends before its secret is shown whole; the test also keeps length - secret
    // below from wrapping around.
    if (secret == 0 || secret >= length)
        return Hex(data, length);
    return Hex(data, secret) + std::string(2 * (length - secret), '*');
}

void RequestLog::SetFile(const std::string& path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_path = path;
}

void RequestLog::Record(const std::string& device, const std::string& source, const uint8_t* data, size_t length)
{
    LogEntry entry{WallMs(), device, source, Bytes(data, data + length)};
    // One lock covers both the file and the vector, so lines and entries have the same order.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_path.empty()) {
        // The stream closes at the end of this block, so a waiter woken below already finds the
        // line in the file.
        std::ofstream file(m_path, std::ios::app);
        file << entry.timeMs << ' ' << entry.device << ' ' << entry.source << ' ' << MaskedHex(data, length) << '\n';
    }
    m_entries.push_back(std::move(entry));
    m_recorded.notify_all();
}

std::vector<LogEntry> RequestLog::Entries() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries;
}

void RequestLog::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
}

// Needs m_lock held. The wait predicate runs with it held, so it calls this and not Count, which
// would lock the same mutex twice.
size_t RequestLog::CountLocked(const std::string& device, uint32_t function, char letter) const
{
    size_t count = 0;
    for (const auto& e : m_entries) {
        const Request r = ParseRequest(e.datagram.data(), e.datagram.size());
        if (e.device == device && r.valid && r.function == function && (letter == 0 || r.type == letter))
            ++count;
    }
    return count;
}

size_t RequestLog::Count(const std::string& device, uint32_t function, char letter) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return CountLocked(device, function, letter);
}

bool RequestLog::WaitForCount(const std::string& device, uint32_t function, size_t count, int timeoutMs,
                              char letter) const
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_recorded.wait_for(hold, std::chrono::milliseconds(timeoutMs),
                               [&] { return CountLocked(device, function, letter) >= count; });
}

}  // namespace sim
