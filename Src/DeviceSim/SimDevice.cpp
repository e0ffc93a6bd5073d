#include "DeviceSim/SimDevice.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <limits>

#include "DeviceSim/SimStateFile.h"

namespace sim {

namespace {
constexpr uint32_t kForeignFunction = 0x7F000099;

char Group(char type)
{
    switch (type) {
    case 'Q':
    case 'P': return 'Q';
    case 'S':
    case 'I': return 'S';
    default: return 0;
    }
}

// The steady clock keeps a change of the system time from stretching or cutting short a restart.
uint64_t SteadyMs()
{
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
}  // namespace

SimDevice::SimDevice(DeviceConfig config) : m_config(std::move(config)), m_now(SteadyMs)
{
    // The factory copy gets the parsed address before the state is copied from it, so a factory
    // default returns to the same address the device started with.
    m_factory = m_config.settings;
    uint32_t address = 0;
    ParseIpv4(m_config.address, address);
    m_factory.address = address;
    m_state.settings = m_factory;
    m_state.runningAddress = address;

    AddIdentityFunctions();
    AddLockFunctions();
    if (m_config.wireless)
        AddWirelessFunctions();
    AddBoardFunctions();

    // Writes a first state file, so that one is there before any request arrives.
    std::lock_guard<std::mutex> hold(m_lock);
    WriteStateFileLocked();
}

void SimDevice::On(char group, uint32_t function, Handler handler)
{
    // A second registration for the same group and function replaces the first.
    m_handlers[{group, function}] = std::move(handler);
}

Bytes SimDevice::NicInfoData() const
{
    // Data offsets: 0 model name (32), 32 value, 36 hardware, 38 software, 40 MAC,
    // 46 value, 50 value; extended block 54 level, 55 kind, 56 byte, 57 byte, 58 capabilities.
    Writer w(54);
    w.PutText(0, m_config.model, 32);
    w.Put32(32, m_config.value32);
    w.Put16(36, m_config.hardwareVersion);
    w.Put16(38, m_config.softwareVersion);
    w.PutBytes(40, m_config.mac, 6);
    w.Put32(46, m_config.value46);
    w.Put32(50, m_config.value50);
    // Without the extended block the data ends at byte 54, right after the value at offset 50.
    if (m_config.extended) {
        w.Put8(54, m_config.softwareLevel);
        w.Put8(55, m_config.wireless ? 2 : 1);
        w.Put8(56, m_config.kindByte56);
        w.Put8(57, m_config.nicExtra);
        w.Put32(58, m_config.capabilities);
    }
    return w.bytes();
}

bool SimDevice::IsForMe(const Request& request, size_t at) const
{
    // A request that ends inside the MAC counts as meant for another device: with `at` = 1 it
    // needs at least 7 data bytes.
    for (size_t i = 0; i < 6; ++i)
        if (!request.Has(at + i + 1) || request.data[at + i] != m_config.mac[i])
            return false;
    return true;
}

bool SimDevice::RefusedOutsideWindow(Answer& answer) const
{
    if (m_state.windowOpen)
        return false;
    answer.result = kResultRefused;
    return true;
}

std::vector<Outgoing> SimDevice::Handle(const uint8_t* datagram, size_t length)
{
    const Request request = ParseRequest(datagram, length);
    if (!request.valid)
        return {};
    const Faults& faults = m_config.faults;
    const bool broadcastStyle = request.type == 'P' || request.type == 'I';
    if (faults.broadcastOnly && !broadcastStyle)
        return {};
    if (faults.discoveryOnly && !(request.type == 'P' && request.function == 0))
        return {};
    auto handler = m_handlers.find({Group(request.type), request.function});

    std::lock_guard<std::mutex> hold(m_lock);
    const uint64_t now = m_now();
    // Must come before the restarting test, or the first request after the restart time would be
    // dropped.
    if (FinishRestartLocked(now))
        WriteStateFileLocked();
    if (m_state.restarting)
        return {};
    // Requests filtered out above or arriving during a restart are not counted, but ones without a
    // handler are.
    const unsigned n = ++m_requestsHandled;
    // With silentAt 3 and silentCount 2, requests 3 and 4 stay unanswered and 5 is handled again.
    if (faults.silentAt > 0 && n >= unsigned(faults.silentAt) && n < unsigned(faults.silentAt + faults.silentCount))
        return {};
    if (faults.restartAt > 0 && n == unsigned(faults.restartAt)) {
        // A restart of its own (power dip, watchdog) before it handles the request.
        StartRestartLocked(now);
        WriteStateFileLocked();
        return {};
    }
    if (handler == m_handlers.end())
        return {};
    Answer answer;
    answer.function = request.function;
    // Cleared for each request, because a restart by fault leaves m_changed set.
    m_changed = false;
    m_restartRequested = false;
    const bool answers = handler->second(request, answer);
    // Runs after the handler, so the answer still goes out, and before the write below, so one
    // write covers both the change and the restart.
    if (m_restartRequested)
        StartRestartLocked(now);
    if (m_changed)
        WriteStateFileLocked();
    if (!answers)
        return {};
    return ApplyFaults(char(std::tolower(request.type)), answer);
}

void SimDevice::StartRestartLocked(uint64_t now)
{
    m_state.windowOpen = false;
    m_state.restarting = true;
    // A negative restartMs counts as 0, which lets the next Tick or Handle finish the restart.
    m_restartEndsMs = now + uint64_t(std::max(0, m_config.restartMs));
    m_changed = true;
}

bool SimDevice::FinishRestartLocked(uint64_t now)
{
    if (!m_state.restarting || now < m_restartEndsMs)
        return false;
    m_state.restarting = false;
    // The running address follows the settings only here; until then the two may differ.
    m_state.runningAddress = m_state.settings.address;
    m_state.bindError.clear();
    ++m_state.restarts;
    m_restarted.notify_all();
    return true;
}

bool SimDevice::Tick()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (!FinishRestartLocked(m_now()))
        return false;
    WriteStateFileLocked();
    return true;
}

uint64_t SimDevice::NextEventMs() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state.restarting ? m_restartEndsMs : std::numeric_limits<uint64_t>::max();
}

DeviceState SimDevice::State() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state;
}

uint32_t SimDevice::RunningAddress() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_state.runningAddress;
}

bool SimDevice::WaitForRestarts(unsigned count, int timeoutMs) const
{
    std::unique_lock<std::mutex> hold(m_lock);
    return m_restarted.wait_for(hold, std::chrono::milliseconds(timeoutMs), [&] { return m_state.restarts >= count; });
}

void SimDevice::SetBindError(const std::string& error)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // An unchanged error causes no further write of the state file.
    if (m_state.bindError == error)
        return;
    m_state.bindError = error;
    WriteStateFileLocked();
}

void SimDevice::WriteStateFileLocked()
{
    if (m_config.statePath.empty())
        return;
    std::string error;
    // A failed write is only reported; the device goes on answering.
    if (!WriteFileWhole(m_config.statePath, FormatState(m_config, m_state), error))
        fprintf(stderr, "nvcp-sim: %s: %s\n", m_config.name.c_str(), error.c_str());
}

bool SimDevice::FaultsApplyTo(uint32_t function) const
{
    return m_config.faults.onlyFunction < 0 || uint32_t(m_config.faults.onlyFunction) == function;
}

std::vector<Outgoing> SimDevice::ApplyFaults(char letter, const Answer& answer) const
{
    const Faults& f = m_config.faults;
    if (!FaultsApplyTo(answer.function))
        return {Outgoing{BuildReply(letter, answer.function, answer.result, answer.data), 0}};
    if (f.silent)
        return {};

    std::vector<Outgoing> out;
    // The junk copy passes every check but the result word, so a client that takes the
    // first reply of the right letter and code takes it instead of the answer behind it.
    if (f.junkResult >= 0)
        out.push_back({BuildReply(letter, answer.function, uint16_t(f.junkResult), answer.data), 0});
    for (int i = 0; i < f.foreignCount; ++i)
        out.push_back({BuildReply(letter, kForeignFunction, 0, answer.data), i == 0 ? f.delayMs : f.foreignGapMs});
    if (f.floodMs > 0)
        out.push_back({BuildReply(letter, kForeignFunction, 0, answer.data),
                       f.foreignCount > 0 ? f.foreignGapMs : f.delayMs, f.floodMs});

    char sent = letter;
    if (f.wrongLetter)
        sent = letter == 'q' ? 'p' : 'q';
    if (f.upperLetter)
        sent = char(std::toupper(sent));
    const uint32_t function = f.wrongCode ? answer.function ^ 0x00000001u : answer.function;
    const uint16_t result = f.resultWord >= 0 ? uint16_t(f.resultWord) : answer.result;
    Bytes reply = BuildReply(sent, function, result, answer.data);
    if (f.shortLength >= 0 && size_t(f.shortLength) < reply.size())
        reply.resize(size_t(f.shortLength));
    const int after = f.floodMs > 0 ? f.floodMs : f.foreignCount > 0 ? f.foreignGapMs : f.delayMs;
    out.push_back({std::move(reply), after});
    return out;
}

}  // namespace sim
