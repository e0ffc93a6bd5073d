/*
 * Sets up the exporter and then runs search rounds on the calling thread without end. A round that
 * searched updates the device table and the figures, and families made from both are published to
 * the snapshot. The server is given the snapshot alone, so table and figures stay with this thread
 * and need no lock.
 */
#include "Cli/CliExporter.h"

#include <chrono>
#include <iostream>

#include "Cli/CliApplication.h"
#include "Cli/CliExporterMetrics.h"
#include "Cli/CliExporterOptions.h"
#include "Cli/CliExporterRound.h"
#include "Cli/CliExporterServer.h"
#include "Cli/CliStrings.h"
#include "platform/Clock.h"
#include "protocol/NcfSession.h"

namespace cli {
namespace {

// Wall-clock time, for the published timestamps; round durations and sleeps use kestrone::Clock()
// instead.
double UnixSeconds()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

int RunExporter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    ExporterOptions options;
    std::string error;
    if (!ParseExporterOptions(args, options, error)) {
        err << "kestrone exporter: " << error << '\n';
        return 2;
    }
    // The status reads run on this thread, with a library session of its own.
    ncf::Session session;
    const ncf::ScopedSession scopedSession(session);
    ApplyLibraryOptions(options.discover.common);
    const auto application = EnsureApplication();
    const EnglishStrings strings = LoadEnglishStrings();
    if (!strings.error.empty())
        err << "kestrone exporter: " << strings.error << '\n';

    DeviceTable devices;
    ExporterFigures figures;
    auto snapshot = std::make_shared<RoundSnapshot>();
    // Published before the server starts, so that the first scrape already finds the families,
    // with no device samples and all totals at 0.
    snapshot->Publish(MakeFamilies(devices, figures));
    const auto server = StartExporterServer(options.listenAddress, options.listenPort, snapshot, error);
    if (!server) {
        err << "kestrone exporter: " << error << '\n';
        return 1;
    }
    // With port 0 the system chooses the port, so the number printed is asked from the server.
    const std::vector<int> ports = server->GetListeningPorts();
    out << "kestrone exporter: serving http://" << AddressText(options.listenAddress) << ':'
        << (ports.empty() ? int(options.listenPort) : ports.front()) << "/metrics" << std::endl;

    kestrone::IClock& clock = kestrone::Clock();
    for (;;) {
        const uint64_t startMs = clock.NowMs();
        const RoundResult round = RunRound(options, strings.lookup, err);
        const uint64_t endMs = clock.NowMs();
        // A round that did not search changes nothing: no device is marked down for it and the
        // previous snapshot stays.
        if (round.searched) {
            const double now = UnixSeconds();
            devices.Update(round.devices, now, options.forgetAfterSeconds);
            figures.roundSeconds = double(endMs - startMs) / 1000.0;
            figures.roundEndSeconds = now;
            figures.devicesFound = round.devices.size();
            ++figures.rounds;
            // The round brings its own counts, so they are added up here, while devicesFound above
            // is replaced.
            figures.droppedDatagrams += round.droppedDatagrams;
            figures.failedReads += round.failedReads;
            snapshot->Publish(MakeFamilies(devices, figures));
        }
        // Measured from the round's start: at 60 s, a round of 12 s is followed by a sleep of 48
        // s. A round longer than the interval is followed by the next at once; the test also keeps
        // the unsigned subtraction from wrapping.
        const uint64_t intervalMs = uint64_t(options.intervalSeconds) * 1000u;
        const uint64_t elapsed = clock.NowMs() - startMs;
        if (elapsed < intervalMs)
            clock.SleepMs(uint32_t(intervalMs - elapsed));
    }
}

}  // namespace cli
