// What the exporter makes of the devices a round found: labels, the series kept across
// rounds, and the text a scrape gets.
#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <prometheus/text_serializer.h>

#include "Cli/CliExporterDevices.h"
#include "Cli/CliExporterMetrics.h"

namespace {

using cli::DeviceTable;
using cli::ObservedDevice;

// Follows a device from the discovery record to the text of a scrape. Board builds the record a
// round would deliver, DeviceTable::Update merges a round into the kept series, MakeFamilies turns
// the table into metric families and Scrape serializes them. Update is given the current time and
// the forget time in seconds, so the tests move the clock by passing numbers and never sleep.
// Boards differ in the last byte of their MAC address, and that byte decides whether two records
// are the same device.
ObservedDevice Board(uint8_t last, const char* ip, const std::string& model, bool reachable, int path = PATH_WIRED_LAN)
{
    ObservedDevice d;
    d.found.path = path;
    STPRINTER_INFO& r = d.found.record;
    const uint8_t mac[6] = {0x02, 0x00, 0x5E, 0x01, 0x00, last};
    std::memcpy(r.NicInfo.abMACAddress, mac, 6);
    r.NicInfo.dwIPAddress = inet_addr(ip);
    std::memcpy(r.NicInfo.szModelName, model.data(), std::min(model.size(), sizeof r.NicInfo.szModelName - 1));
    r.nInfoKind = INFO_KIND_IFB;
    r.IfbStatus.abStatus[1] = 3;
    r.wFlags = reachable ? PIF_REACHABLE : 0;
    return d;
}

// The exporter's own figures stay at their defaults here, so the text varies only with the table.
std::string Scrape(const DeviceTable& table)
{
    return prometheus::TextSerializer().Serialize(cli::MakeFamilies(table, cli::ExporterFigures{}));
}

TEST(ExporterSeries, ModelLabelTakesOnlyABoundedName)
{
    // A name is taken whole or not at all: "QL N100" becomes "unknown", not "QLN100". In the row
    // with the quote and the newline, a copied name would close the label and start a sample line
    // of its own.
    const struct {
        std::string field;
        const char* label;
        const char* why;
    } cases[] = {
        {"QL-N100", "QL-N100", "a model name"},
        {"QX_200.b", "QX_200.b", "dots and underscores"},
        {"", "unknown", "empty"},
        {"-QL", "unknown", "must begin with a letter or digit"},
        {"QL N100", "unknown", "space"},
        {"QL\"} 1\nfake_metric 1", "unknown", "a try to end the label and add a sample"},
        {"QL\\N", "unknown", "backslash"},
        {"QL-\xc3\xa9", "unknown", "bytes above 0x7F, even valid UTF-8"},
        {"QL-\x1b[31m", "unknown", "control bytes"},
        {std::string(32, 'Q'), "QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ", "32 characters, the whole field"},
    };
    for (const auto& c : cases) {
        // Zeroed and one byte larger than the longest name, so at most 32 characters are copied
        // and a terminator always follows.
        char field[33] = {};
        std::memcpy(field, c.field.data(), std::min(c.field.size(), sizeof field - 1));
        EXPECT_EQ(cli::ModelLabel(field, sizeof field), c.label) << c.why;
    }
    // A field without its terminator is read no further than its size.
    char unterminated[33];
    std::memset(unterminated, 'Q', sizeof unterminated);
    // Here 33 characters fill the field with no zero byte among them, and the result is "unknown",
    // whereas 32 characters and a terminator gave the name itself.
    EXPECT_EQ(cli::ModelLabel(unterminated, sizeof unterminated), "unknown");
}

TEST(ExporterSeries, LinkReadingTakesTheRateHighByteFirstInHalfMegabits)
{
    NCF_WIFI_STATUS status{};
    const uint8_t rate[2] = {0x01, 0x02};  // 258 half Mbit/s: 129 Mbit/s
    // Copied as bytes so that the order in memory is the same on every host. High byte first gives
    // 0x0102 = 258, and 258 * 500,000 / 8 = 16,125,000 bytes per second; read low byte first it
    // would be 513 and give 32,062,500.
    std::memcpy(&status.wDataRate, rate, 2);
    status.bLinkMode = 2;
    status.bSignalLevel = 70;
    status.bNoiseLevel = 5;
    const cli::LinkReading reading = cli::MakeLinkReading(status);
    EXPECT_EQ(reading.dataRateBytesPerSecond, 16'125'000u);
    EXPECT_EQ(reading.linkMode, 2);
    EXPECT_EQ(reading.signal, 70);
    EXPECT_EQ(reading.noise, 5);
}

TEST(ExporterSeries, SilentDeviceKeepsItsSeriesWithUpZeroUntilForgotten)
{
    DeviceTable table;
    // The table's keys are the path and the MAC address in upper-case hex without colons, so the
    // first board is found under "wired/02005E010001".
    table.Update({Board(1, "198.18.1.2", "QL-N100", true), Board(2, "198.18.1.3", "QL-N100", false)}, 1000, 300);
    ASSERT_EQ(table.Series().size(), 2u);
    EXPECT_TRUE(table.Series().at("wired/02005E010001").up);
    EXPECT_FALSE(table.Series().at("wired/02005E010002").up) << "found but not reachable at its own address";

    table.Update({Board(2, "198.18.1.3", "QL-N100", true)}, 1100, 300);
    // A reference into the table, used only before the next Update, since an update may erase the
    // series it points to.
    const cli::DeviceSeries& silent = table.Series().at("wired/02005E010001");
    EXPECT_FALSE(silent.up) << "not found: up 0";
    // Stays at the round that last found the board, although the clock is now at 1100.
    EXPECT_EQ(silent.lastSeenSeconds, 1000);
    EXPECT_EQ(silent.labels.ip, "198.18.1.2") << "keeps its last labels";

    // Age counts from the last sighting, not from the last round: 1300 - 1000 is exactly 300 and
    // stays, while 1301 - 1000 is 301 and goes.
    table.Update({Board(2, "198.18.1.3", "QL-N100", true)}, 1300, 300);
    EXPECT_EQ(table.Series().count("wired/02005E010001"), 1u) << "300 s unseen: still kept";
    table.Update({Board(2, "198.18.1.3", "QL-N100", true)}, 1301, 300);
    EXPECT_EQ(table.Series().count("wired/02005E010001"), 0u) << "more than 300 s unseen: gone";
    EXPECT_EQ(table.Series().size(), 1u);
}

TEST(ExporterSeries, MovedBoardKeepsOneSeries)
{
    DeviceTable table;
    table.Update({Board(1, "198.18.1.2", "QL-N100", true)}, 1000, 300);
    // Same MAC address, new IP address. The IP address is a label and no part of the key, so the
    // existing series is updated and no second one appears.
    table.Update({Board(1, "198.18.1.9", "QL-N100", true)}, 1060, 300);
    ASSERT_EQ(table.Series().size(), 1u);
    EXPECT_EQ(table.Series().begin()->second.labels.ip, "198.18.1.9");
    const std::string text = Scrape(table);
    EXPECT_EQ(text.find("198.18.1.2"), std::string::npos) << text;
}

TEST(ExporterSeries, ScrapeText)
{
    DeviceTable table;
    ObservedDevice wireless = Board(7, "198.18.1.8", "QL-W100", true, PATH_WIRELESS_LAN);
    // The 80 and the 13'500'000 come back below as the signal level and the data rate samples.
    wireless.link = cli::LinkReading{1, 80, 12, 13'500'000};
    ObservedDevice hostile = Board(9, "198.18.1.10", "QL\"} 1\nkestrone_device_up{mac=\"x\"} 1", false);
    // A second text field the device controls. Copied into the output, it would end a label and
    // add a comment line of its own, which the search for "evil" would find.
    std::strcpy(hostile.found.record.IfbStatus.szPrinterModel, "\"}\n# TYPE evil gauge\n");
    table.Update({Board(1, "198.18.1.2", "QL-N100", true), wireless, hostile}, 1'700'000'000, 300);
    const std::string text = Scrape(table);
    // The strings fix the order of the labels and run to the newline, so a value of 3 cannot be
    // matched by 30, and the timestamp must be written out in full, not with an exponent. Families
    // may come in whatever order.
    const char* expected[] = {
        "kestrone_device_up{kind=\"board\",ip=\"198.18.1.2\",mac=\"02:00:5E:01:00:01\",model=\"QL-N100\","
        "path=\"wired\"} 1\n",
        "kestrone_device_up{kind=\"board\",ip=\"198.18.1.10\",mac=\"02:00:5E:01:00:09\",model=\"unknown\","
        "path=\"wired\"} 0\n",
        "kestrone_device_board_status{kind=\"board\",ip=\"198.18.1.2\",mac=\"02:00:5E:01:00:01\",model=\"QL-N100\","
        "path=\"wired\"} 3\n",
        "kestrone_device_last_seen_timestamp_seconds{kind=\"board\",ip=\"198.18.1.2\",mac=\"02:00:5E:01:00:01\","
        "model=\"QL-N100\",path=\"wired\"} 1700000000\n",
        "kestrone_device_wireless_signal_level{kind=\"board\",ip=\"198.18.1.8\",mac=\"02:00:5E:01:00:07\","
        "model=\"QL-W100\",path=\"wireless\"} 80\n",
        "kestrone_device_wireless_data_rate_bytes_per_second{kind=\"board\",ip=\"198.18.1.8\","
        "mac=\"02:00:5E:01:00:07\",model=\"QL-W100\",path=\"wireless\"} 13500000\n",
        "# TYPE kestrone_exporter_failed_reads_total counter\n",
    };
    for (const char* line : expected)
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
    EXPECT_EQ(text.find("evil"), std::string::npos) << "no device text in the scrape";
    EXPECT_EQ(text.find("mac=\"x\""), std::string::npos) << text;
    // Only the wireless board has link series.
    EXPECT_EQ(text.find("kestrone_device_wireless_signal_level{kind=\"board\",ip=\"198.18.1.2\""), std::string::npos);
}

}  // namespace
