// kestrone exporter: a long-running Prometheus exporter. Each interval it runs one round
// (CliExporterRound.h) and publishes what it found; /metrics serves the last completed
// round from memory, so a scrape never waits for the network.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace cli {

// Runs until the process is ended; returns only on a bad command line (2) or when it
// cannot listen (1).
int RunExporter(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace cli
