#include "Cli/CliTransmitProgress.h"

#include <unistd.h>

#include <chrono>
#include <iostream>

namespace cli {
namespace {

// How often the phase lines look at the progress, in real time: the sequence's own waits go
// through the program's clock, which this watching must not advance.
constexpr auto kPhaseCheck = std::chrono::milliseconds(100);
constexpr uint32_t kUnitsPerSecond = 10;

void DrawBar(std::ostream& err, int position, int maximum)
{
    constexpr int kWidth = 40;
    const int filled = maximum > 0 ? position * kWidth / maximum : 0;
    const int percent = maximum > 0 ? position * 100 / maximum : 0;
    err << "\r[" << std::string(size_t(filled), '#') << std::string(size_t(kWidth - filled), '.') << "] " << percent
        << " %" << std::flush;
}

}  // namespace

ProgressForm ProgressFormFor(bool quiet, std::ostream& err)
{
    if (quiet)
        return ProgressForm::None;
    return &err == &std::cerr && isatty(STDERR_FILENO) ? ProgressForm::Bar : ProgressForm::Phases;
}

TransmitProgress::TransmitProgress(CTransmitSequence& sequence, ProgressForm form, std::ostream& err,
                                   std::string prefix, std::string lookingAgain)
    : m_sequence(sequence), m_form(form), m_err(err), m_prefix(std::move(prefix)),
      m_lookingAgain(std::move(lookingAgain)), m_startTarget(sequence.m_nProgressTarget.load()),
      m_waitUnits(sequence.RestartWaitUnits())
{
    if (m_form == ProgressForm::Bar)
        m_thread =
            std::thread([this] { m_sequence.AnimateProgress([this](int pos, int max) { DrawBar(m_err, pos, max); }); });
    else if (m_form == ProgressForm::Phases)
        m_thread = std::thread([this] { WatchPhases(); });
}

TransmitProgress::~TransmitProgress() { Finish(); }

void TransmitProgress::Finish()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_finished)
            return;
        m_finished = true;
        if (m_form == ProgressForm::Phases)
            TellPhasesLocked();
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    if (m_form == ProgressForm::Bar)
        m_err << '\n';
}

void TransmitProgress::WatchPhases()
{
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_finished) {
        TellPhasesLocked();
        m_wake.wait_for(hold, kPhaseCheck);
    }
}

void TransmitProgress::TellPhasesLocked()
{
    const uint32_t target = m_sequence.m_nProgressTarget.load();
    if (m_phasesTold == 0 && target > m_startTarget) {
        m_err << m_prefix << "written";
        if (m_waitUnits)
            m_err << "; waiting " << m_waitUnits / kUnitsPerSecond << " s for the device to restart";
        m_err << '\n' << std::flush;
        m_phasesTold = 1;
    }
    if (m_phasesTold == 1 && target > m_startTarget + m_waitUnits) {
        m_err << m_prefix << m_lookingAgain << '\n' << std::flush;
        m_phasesTold = 2;
    }
}

}  // namespace cli
