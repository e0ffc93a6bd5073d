#include "DeviceSim/SimPortSession.h"

#include <algorithm>

namespace sim {
namespace {

constexpr uint8_t kFrameMagic[4] = {0x00, 0x01, 0x0C, 0xD9};
constexpr size_t kLargestDatagram = 2048;
constexpr size_t kSlowPiece = 16;

// True when the input so far could be the start of `pattern` (or holds all of it).
bool StartsLike(const Bytes& input, const uint8_t* pattern, size_t length)
{
    // Compares only as many bytes as both sides have. After 0x1C 0x7C the mode switch still
    // matches, so the caller can wait for the other eight bytes.
    const size_t n = std::min(input.size(), length);
    return n > 0 && std::equal(input.begin(), input.begin() + long(n), pattern);
}

}  // namespace

Bytes FramedDatagram(const Bytes& datagram)
{
    Writer w(kPortFrame);
    w.PutBytes(0, kFrameMagic, 4);
    // The datagram's length goes at 6 and that of the whole frame at 18: a 30-byte datagram gives
    // 30 and 50. FeedTimed looks only at the one at 18.
    w.Put16(6, uint16_t(datagram.size()));
    w.PutBytes(12, reinterpret_cast<const uint8_t*>("NORVA"), 5);
    w.Put16(18, uint16_t(kPortFrame + datagram.size()));
    w.PutBytes(kPortFrame, datagram);
    return w.bytes();
}

SimPortSession::SimPortSession(SimDevice& device, RequestLog* log)
    : m_device(device), m_log(log), m_restartsSeen(device.State().restarts)
{}

std::vector<PortChunk> SimPortSession::FeedTimed(const uint8_t* data, size_t length)
{
    // Comes before the input is read, so bytes that arrive after a due restart already meet
    // printer mode.
    m_device.Tick();
    const DeviceState state = m_device.State();
    if (state.restarts != m_restartsSeen) {
        m_restartsSeen = state.restarts;
        m_nvcpMode = false;
    }
    m_input.insert(m_input.end(), data, data + length);

    std::vector<PortChunk> out;
    while (!m_input.empty()) {
        // The two patterns differ in their first byte, so at most one can match. Leaving the loop
        // on a partial match keeps the bytes in m_input for the next call.
        if (StartsLike(m_input, kModeSwitch, sizeof kModeSwitch)) {
            if (m_input.size() < sizeof kModeSwitch)
                break;
            m_input.erase(m_input.begin(), m_input.begin() + sizeof kModeSwitch);
            ModeSwitch(state.restarting, out);
            continue;
        }
        if (m_nvcpMode && StartsLike(m_input, kFrameMagic, sizeof kFrameMagic)) {
            if (m_input.size() < kPortFrame)
                break;
            // The total is big-endian and includes the header: 0x00 0x32 is 50, a 30-byte
            // datagram. A total outside 20 to 2068 falls through to the one-byte drop, so the
            // search goes on just behind the false header.
            const size_t total = size_t(m_input[18]) << 8 | m_input[19];
            if (total >= kPortFrame && total <= kPortFrame + kLargestDatagram) {
                if (m_input.size() < total)
                    break;
                const Bytes datagram(m_input.begin() + kPortFrame, m_input.begin() + long(total));
                m_input.erase(m_input.begin(), m_input.begin() + long(total));
                Datagram(datagram, out);
                continue;
            }
        }
        m_input.erase(m_input.begin());  // print data, noise or a frame that cannot be one
    }
    return out;
}

std::vector<uint8_t> SimPortSession::Feed(const uint8_t* data, size_t length)
{
    Bytes all;
    for (const auto& chunk : FeedTimed(data, length))
        all.insert(all.end(), chunk.bytes.begin(), chunk.bytes.end());
    return all;
}

void SimPortSession::ModeSwitch(bool restarting, std::vector<PortChunk>& out)
{
    const Faults& f = m_device.config().faults;
    if (restarting || f.modeSilent)
        return;
    // A negative modeRefusals refuses every time; 2 refuses twice and confirms the third. The
    // count lasts as long as the session and a restart does not reset it.
    if (f.modeRefusals < 0 || m_refusals < f.modeRefusals) {
        ++m_refusals;
        out.push_back({Bytes(kModeRefused, kModeRefused + 3), 0});
        return;
    }
    m_nvcpMode = true;
    out.push_back({Bytes(kModeConfirmed, kModeConfirmed + 3), 0});
}

void SimPortSession::Datagram(const Bytes& datagram, std::vector<PortChunk>& out)
{
    if (m_log)
        m_log->Record(m_device.config().name, "port", datagram.data(), datagram.size());
    const Faults& f = m_device.config().faults;
    for (const auto& reply : m_device.Handle(datagram.data(), datagram.size())) {
        const Request r = ParseRequest(reply.datagram.data(), reply.datagram.size());
        const bool faulty = m_device.FaultsApplyTo(r.valid ? r.function : 0xFFFFFFFF);
        int delay = reply.delayMs;
        if (faulty && f.shortFrameBody >= 0) {
            // The frame is built around the cut body, so its lengths agree with what is sent: a
            // limit of 10 on a 40-byte reply gives a 30-byte frame. It takes over the reply's
            // delay, and the full frame follows at once.
            const size_t body = std::min(size_t(f.shortFrameBody), reply.datagram.size());
            out.push_back({FramedDatagram(Bytes(reply.datagram.begin(), reply.datagram.begin() + long(body))), delay});
            delay = 0;
        }
        const Bytes framed = FramedDatagram(reply.datagram);
        if (!faulty || f.slowMs <= 0) {
            out.push_back({framed, delay});
            continue;
        }
        // A 50-byte frame goes out as 16, 16, 16 and 2 bytes; the first piece waits the reply's
        // delay, each later one slowMs after the piece before it.
        for (size_t at = 0; at < framed.size(); at += kSlowPiece) {
            const auto end = framed.begin() + long(std::min(framed.size(), at + kSlowPiece));
            out.push_back({Bytes(framed.begin() + long(at), end), at == 0 ? delay : f.slowMs});
        }
    }
}

}  // namespace sim
