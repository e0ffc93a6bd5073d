/*
 * Turns the found devices into text, either as a table with aligned columns or as JSON. The table
 * picks its own six columns and escapes device bytes for the terminal, while the JSON takes its
 * fields, and their order, from DeviceFields. Both receive the text for a device without a status
 * from the caller.
 */
#include "Cli/CliDiscoverFormat.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <iostream>

#include "Cli/CliOptions.h"
#include "Cli/JsonWriter.h"
#include "model/DeviceExport.h"
#include "model/PrinterList.h"
#include "platform/TerminalText.h"

namespace cli {
namespace {

// Any path other than PATH_WIRELESS_LAN reads as wired.
const char* PathName(int path) { return path == PATH_WIRELESS_LAN ? "wireless" : "wired"; }

// A table cell: device bytes escaped for the terminal, "-" for an empty text.
std::string Cell(const std::string& bytes) { return bytes.empty() ? "-" : platform::TerminalText(bytes); }

bool Reachable(const STPRINTER_INFO& rec) { return (rec.wFlags & PIF_REACHABLE) != 0; }

}  // namespace

void PrintDevices(std::ostream& out, const std::vector<FoundDevice>& devices, const QString& noStatus)
{
    using Row = std::array<std::string, 6>;
    // All rows are built before anything is printed, because a column's width depends on its
    // longest cell.
    std::vector<Row> rows;
    for (const FoundDevice& d : devices) {
        const STPRINTER_INFO& r = d.record;
        rows.push_back({PathName(d.path), AddressText(r.NicInfo.dwIPAddress), MacDigits(r.NicInfo.abMACAddress),
                        Cell(CPrinterList::GetStatusText(r, noStatus).toStdString()),
                        Cell(CPrinterList::GetModelBytes(r)), Reachable(r) ? "reachable" : "not reachable"});
    }
    // Widths are counted in bytes, which is also how setw pads a std::string.
    std::array<size_t, 6> widths{};
    for (const Row& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    // Two spaces part the columns: if the longest address has 13 characters, the column takes 15.
    // The last cell is written without padding, so lines do not end in spaces.
    for (const Row& row : rows) {
        for (size_t c = 0; c + 1 < row.size(); ++c)
            out << std::left << std::setw(int(widths[c] + 2)) << row[c];
        out << row.back() << '\n';
    }
}

namespace {

// Raw device bytes go through AddDeviceText, apart from text that is already a QString or the
// like; flags and numbers keep their own JSON types.
void AddField(JsonObject& o, const kestrone::DeviceField& f)
{
    using Kind = kestrone::DeviceField::Kind;
    // Without a default case, compilers can warn when a new kind is not handled.
    switch (f.kind) {
    case Kind::Bytes: o.AddDeviceText(f.name, f.bytes); break;
    case Kind::Text: o.Add(f.name, f.text); break;
    case Kind::Flag: o.Add(f.name, f.flag); break;
    case Kind::Number: o.Add(f.name, f.number); break;
    }
}

std::string DevicesJson(const std::vector<FoundDevice>& devices, const QString& noStatus)
{
    std::vector<JsonObject> items;
    for (const FoundDevice& d : devices) {
        JsonObject o;
        for (const kestrone::DeviceField& f : kestrone::DeviceFields(d.path, d.record, noStatus))
            AddField(o, f);
        items.push_back(o);
    }
    return JsonArray(items);
}

}  // namespace

void PrintDevicesJson(std::ostream& out, const std::vector<FoundDevice>& devices, const QString& noStatus)
{
    out << DevicesJson(devices, noStatus) << '\n';
}

void PrintDiscoverJson(std::ostream& out, const std::vector<FoundDevice>& devices, const QString& noStatus,
                       uint64_t droppedDatagrams)
{
    // The device array is JSON already, so it goes in with Raw; adding it as text would turn it
    // into a quoted string.
    out << JsonObject()
               .Raw("devices", DevicesJson(devices, noStatus))
               .Add("droppedDatagrams", int64_t(droppedDatagrams))
               .Text()
        << '\n';
}

}  // namespace cli
