/*
 * The clock's sleeps cost no time of their own: the hooks run, the sleep is recorded with the
 * progress values, and the fake time moves on by its length. Run and Confirm take whatever record
 * is selected in the global printer list as the sequence's target, do the work and write the
 * outcome back to that list. A test therefore selects a record, runs the sequence and then reads
 * the record back.
 */
#include "TransmitFixture.h"

#include <cstring>

#include "transmit/TransmitStore.h"

namespace transmittest {

void RestartClock::SleepMs(uint32_t ms)
{
    // Both hooks run before m_lock is taken, so a hook may call sleeps() or Clear() without
    // blocking on a mutex its own thread holds.
    if (onSleep)
        onSleep(ms);
    if (ms >= 1000 && onLongSleep)
        onLongSleep();
    std::lock_guard<std::mutex> hold(m_lock);
    // The progress values are read after the hooks have run; without the pointers 0 is recorded.
    m_sleeps.push_back({ms, pos ? pos->load() : 0, target ? target->load() : 0});
    m_nowMs += ms;
}

uint64_t RestartClock::NowMs()
{
    const auto real = std::chrono::steady_clock::now() - m_started;
    return m_nowMs + uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(real).count());
}

std::vector<RestartClock::Sleep> RestartClock::sleeps() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_sleeps;
}

void RestartClock::Clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Only the records go. m_nowMs stays, so the time never runs backwards between the rows of a
    // test.
    m_sleeps.clear();
}

std::vector<uint32_t> RestartClock::longSleeps() const
{
    std::vector<uint32_t> out;
    for (const Sleep& s : sleeps())
        if (s.ms >= 1000)
            out.push_back(s.ms);
    return out;
}

void TransmitFixture::SetUp() { g_printerList.RemoveAll(15); }

void TransmitFixture::TearDown()
{
    SimFixture::TearDown();
    g_printerList.RemoveAll(15);
}

void TransmitFixture::SelectRecord(const STPRINTER_INFO& record, int pathType)
{
    g_printerList.RemoveAll(15);
    g_printerList.AddPrinter(record, pathType);
    g_printerList.m_nSelPathType = pathType;
    g_printerList.m_nSelIndex = 0;
}

STPRINTER_INFO TransmitFixture::Selected()
{
    STPRINTER_INFO out;
    g_printerList.GetSelectedPrinter(&out);
    return out;
}

int TransmitFixture::Run(CTransmitSequence& sequence)
{
    TakeSelectedTarget(g_printerList, sequence.m_target);
    const int result = sequence.RunTransmit();
    StoreTransmitOutcome(sequence, g_printerList);
    return result;
}

int TransmitFixture::Confirm(CTransmitSequence& sequence)
{
    TakeSelectedTarget(g_printerList, sequence.m_target);
    // The result is put into the sequence by hand before the outcome is stored, since the store
    // call is given only the sequence.
    sequence.m_nResult = sequence.ConfirmDevice();
    StoreTransmitOutcome(sequence, g_printerList);
    return sequence.m_nResult;
}

STPRINTER_INFO TransmitFixture::NetworkRecord(const sim::DeviceConfig& config, uint32_t foundVia)
{
    STPRINTER_INFO r;
    std::memcpy(r.NicInfo.abMACAddress, config.mac, 6);
    r.NicInfo.dwIPAddress = testsupport::ToNetwork(config.address);
    r.NicInfo.dwReserved = foundVia;
    std::strncpy(r.NicInfo.szModelName, config.model.c_str(), sizeof r.NicInfo.szModelName - 1);
    r.nInfoKind = INFO_KIND_IFB;
    r.wFlags = PIF_REACHABLE;
    return r;
}

void TransmitFixture::WaitForRestartsOf(const std::string& device, unsigned count)
{
    // EXPECT rather than ASSERT: a restart that does not come within 5 s of real time fails the
    // test, but the sequence sleeping on the clock still goes on.
    EXPECT_TRUE(server().WaitForRestarts(device, count, 5000)) << device << " did not restart";
}

size_t TransmitFixture::Count(const std::string& device, uint32_t function, char letter) const
{
    size_t n = 0;
    for (const sim::Request& r : Requests(device))
        if (r.function == function && (letter == 0 || r.type == letter))
            ++n;
    return n;
}

size_t TransmitFixture::Writes(const std::string& device) const
{
    size_t n = 0;
    for (const sim::Request& r : Requests(device))
        if (r.type == 'S' || r.type == 'I')
            ++n;
    return n;
}

}  // namespace transmittest
