// What the transmit sequence does about the signals that end the program (SIGINT, SIGTERM,
// SIGHUP; see SignalHold.h) while it writes a device. Each write step runs between
// WriteBegins and WriteEnded: from before the device's configuration window opens until
// it is closed again. StopRequested is asked at the points where the run can end without
// leaving the device open: before each write, after the writes, in the restart wait and
// between the tries of the search afterwards.
//
// Thread contract: every call comes from the thread that runs the sequence (with
// CTransmitSequence::Advance, from the thread of the stretch under way, one at a time).
#pragma once

#include <optional>

#include "platform/SignalHold.h"

class ITransmitSignals {
public:
    virtual ~ITransmitSignals() = default;
    virtual void WriteBegins() = 0;
    virtual void WriteEnded() = 0;
    virtual bool StopRequested() = 0;
};

// The window program: the signals are held during each write only, and one that arrived
// acts as soon as the device's window is closed (the program then ends as it always
// would, only after the write); the run itself never stops early.
class CHoldSignalsDuringWrites final : public ITransmitSignals {
public:
    void WriteBegins() override { m_hold.emplace(); }
    void WriteEnded() override { m_hold.reset(); }
    bool StopRequested() override { return false; }

private:
    std::optional<kestrone::EndingSignalHold> m_hold;
};

// The command line: the signals are held from construction to destruction, and once one
// arrived the run stops at its next safe point; the owner takes the signal and ends with
// its own message and status.
class CStopAtSafePoints final : public ITransmitSignals {
public:
    void WriteBegins() override {}
    void WriteEnded() override {}
    bool StopRequested() override { return m_hold.Arrived() != 0; }
    // The signal that stopped the run, or 0; it no longer acts once this object goes.
    int Take() { return m_hold.Take(); }

private:
    kestrone::EndingSignalHold m_hold;
};
