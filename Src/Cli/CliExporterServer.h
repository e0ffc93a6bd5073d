// The exporter's HTTP side: the pull server of prometheus-cpp (civetweb underneath) serving
// the round snapshot on /metrics and a one-line page on /. Anything else is the library's
// 404; requests are read with the server's bounds on their size and time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <prometheus/exposer.h>

#include "Cli/CliExporterMetrics.h"

namespace cli {

// Bounds of the server: worker threads, and how long a client may take to send its request.
constexpr int kExporterServerThreads = 16;
constexpr int kExporterRequestTimeoutMs = 3000;

// Starts listening on `address`:`port` (network order; port 0 takes a free one) and serves
// `snapshot` on /metrics. Null with a message in `error` when the address cannot be taken.
std::unique_ptr<prometheus::Exposer> StartExporterServer(uint32_t address, uint16_t port,
                                                         const std::shared_ptr<RoundSnapshot>& snapshot,
                                                         std::string& error);

}  // namespace cli
