/*
 * Builds the metric families from the device table and the exporter's figures, and hands them from
 * the polling thread to the server's threads. MakeFamilies walks a table of per-device gauges,
 * then appends the exporter's own figures as families of one sample. Publish wraps the result in
 * an immutable shared vector and swaps it in; Collect takes a reference to the current one and
 * copies from it.
 */
#include "Cli/CliExporterMetrics.h"

#include <functional>
#include <optional>

namespace cli {
namespace {

using prometheus::ClientMetric;
using prometheus::MetricFamily;
using prometheus::MetricType;

// Shared by all per-device gauges, so the samples of one device carry equal labels in each family
// and can be matched in queries.
std::vector<ClientMetric::Label> LabelsOf(const DeviceLabels& l)
{
    return {{"kind", l.kind}, {"ip", l.ip}, {"mac", l.mac}, {"model", l.model}, {"path", l.path}};
}

// A per-device gauge: one sample for each device that `value` gives one for.
struct DeviceGauge {
    const char* name;
    const char* help;
    // An empty result means no sample at all, which a scraper can tell from a reading of 0.
    std::function<std::optional<double>(const DeviceSeries&)> value;
};

// A new per-device figure needs just an entry here. The explicit std::optional<double> gives both
// branches of a conditional one type, which a plain double and std::nullopt do not have.
const DeviceGauge kDeviceGauges[] = {
    {"kestrone_device_up",
     "1 when the device answered at its own address in the last round, 0 when it was found "
     "but did not, or was not found",
     [](const DeviceSeries& s) { return std::optional<double>(s.up ? 1 : 0); }},
    {"kestrone_device_last_seen_timestamp_seconds", "Unix time of the round that last found the device",
     [](const DeviceSeries& s) { return std::optional<double>(s.lastSeenSeconds); }},
    {"kestrone_device_board_status", "status byte of the interface board's status, as the device list shows it",
     [](const DeviceSeries& s) { return s.boardStatus ? std::optional<double>(*s.boardStatus) : std::nullopt; }},
    {"kestrone_device_wireless_link_mode", "link mode byte of a wireless board's status",
     [](const DeviceSeries& s) { return s.link ? std::optional<double>(s.link->linkMode) : std::nullopt; }},
    {"kestrone_device_wireless_signal_level", "signal level a wireless board reports",
     [](const DeviceSeries& s) { return s.link ? std::optional<double>(s.link->signal) : std::nullopt; }},
    {"kestrone_device_wireless_noise_level", "noise level a wireless board reports",
     [](const DeviceSeries& s) { return s.link ? std::optional<double>(s.link->noise) : std::nullopt; }},
    {"kestrone_device_wireless_data_rate_bytes_per_second", "data rate of a wireless board's link",
     [](const DeviceSeries& s) {
         // A double holds this exactly: the highest rate two bytes can give is 65535 * 62,500 =
         // 4,095,937,500, far below 2^53.
         return s.link ? std::optional<double>(double(s.link->dataRateBytesPerSecond)) : std::nullopt;
     }},
};

MetricFamily Single(const char* name, const char* help, MetricType type, double value)
{
    // The empty braces are the sample list, filled below.
    MetricFamily family{name, help, type, {}};
    ClientMetric metric;
    // ClientMetric has separate counter and gauge members, and the serializer reads the one that
    // the family's type names. A value put in the other would be shown as 0.
    if (type == MetricType::Counter)
        metric.counter.value = value;
    else
        metric.gauge.value = value;
    family.metric.push_back(metric);
    return family;
}

}  // namespace

std::vector<MetricFamily> MakeFamilies(const DeviceTable& devices, const ExporterFigures& figures)
{
    std::vector<MetricFamily> families;
    // Gauges outside, devices inside: the exposition format wants all samples of one name together
    // in one family. A gauge without samples still yields its family.
    for (const DeviceGauge& gauge : kDeviceGauges) {
        MetricFamily family{gauge.name, gauge.help, MetricType::Gauge, {}};
        for (const auto& [key, series] : devices.Series())
            if (const auto value = gauge.value(series)) {
                ClientMetric metric;
                // Copied, not moved: the series stays in the table, and the next gauge needs the
                // same labels.
                metric.label = LabelsOf(series.labels);
                metric.gauge.value = *value;
                family.metric.push_back(std::move(metric));
            }
        families.push_back(std::move(family));
    }
    families.push_back(Single("kestrone_exporter_round_duration_seconds", "duration of the last completed round",
                              MetricType::Gauge, figures.roundSeconds));
    families.push_back(Single("kestrone_exporter_last_round_timestamp_seconds",
                              "Unix time the last completed round ended", MetricType::Gauge, figures.roundEndSeconds));
    // Can be lower than the number of device series, since the table also keeps devices that the
    // last round missed.
    families.push_back(Single("kestrone_exporter_devices_found", "devices the last completed round found",
                              MetricType::Gauge, double(figures.devicesFound)));
    // The values that only grow are counters, so that a scraper can take rates and recognise a
    // restart by the drop to 0.
    families.push_back(Single("kestrone_exporter_rounds_total", "rounds completed since the exporter started",
                              MetricType::Counter, double(figures.rounds)));
    families.push_back(Single("kestrone_exporter_dropped_datagrams_total",
                              "search answers the system dropped because its receive buffers were full",
                              MetricType::Counter, double(figures.droppedDatagrams)));
    families.push_back(Single("kestrone_exporter_failed_reads_total", "status reads that got no valid answer",
                              MetricType::Counter, double(figures.failedReads)));
    return families;
}

void RoundSnapshot::Publish(std::vector<MetricFamily> families)
{
    // Allocated before the lock is taken, to keep scrapes from waiting for it.
    auto next = std::make_shared<const std::vector<MetricFamily>>(std::move(families));
    const std::lock_guard<std::mutex> lock(m_lock);
    // `next` now holds the old families. It is declared before `lock`, so it is destroyed after
    // the unlock, and freeing a large old vector does not hold up Collect.
    m_families.swap(next);
}

std::vector<MetricFamily> RoundSnapshot::Collect() const
{
    std::shared_ptr<const std::vector<MetricFamily>> families;
    {
        // The inner block ends the lock before the families are copied. The shared pointer keeps
        // this vector alive even if Publish swaps in another meanwhile.
        const std::lock_guard<std::mutex> lock(m_lock);
        families = m_families;
    }
    // The pointer is null until the first Publish; the result is then an empty list.
    return families ? *families : std::vector<MetricFamily>();
}

}  // namespace cli
