// The exporter's metric families, made from the device table and the round's figures, and
// the snapshot that /metrics serves.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include <prometheus/collectable.h>
#include <prometheus/metric_family.h>

#include "Cli/CliExporterDevices.h"

namespace cli {

// What the exporter tells of itself.
struct ExporterFigures {
    double roundSeconds = 0;        // duration of the last completed round
    double roundEndSeconds = 0;     // Unix time it ended
    uint64_t devicesFound = 0;      // devices that round found
    uint64_t rounds = 0;            // rounds completed since the start
    uint64_t droppedDatagrams = 0;  // since the start
    uint64_t failedReads = 0;       // status reads that got no answer, since the start
};

// Every family, the device families in the table's order. Label values are passed to the
// library as they are; its text serializer escapes them as the format requires.
std::vector<prometheus::MetricFamily> MakeFamilies(const DeviceTable& devices, const ExporterFigures& figures);

// The families of the last completed round. The polling thread publishes a whole round at
// once; the server's threads collect a copy of it, so a scrape never waits for the network
// and never sees half a round.
//
// Thread contract: Publish on the polling thread, Collect on any thread; m_lock guards
// m_families, and is held only to swap or copy the pointer.
class RoundSnapshot : public prometheus::Collectable {
public:
    void Publish(std::vector<prometheus::MetricFamily> families);
    std::vector<prometheus::MetricFamily> Collect() const override;

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const std::vector<prometheus::MetricFamily>> m_families;  // guarded by m_lock
};

}  // namespace cli
