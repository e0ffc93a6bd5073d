/*
 * Gathers the devices of one polling round into a single RoundResult. The network search comes
 * first; its wireless boards are then asked for their link status one by one, and the USB and
 * serial ports follow if the options name them. Network devices therefore stand ahead of port
 * devices in the list. A network search that could not start only leaves searched false: the ports
 * are still examined.
 */
#include "Cli/CliExporterRound.h"

#include <memory>

#include "Cli/CliNetworkSearch.h"
#include "Cli/CliSearchLink.h"
#include "Cli/CliStrings.h"
#include "discovery/PortSearch.h"
#include "model/NCFFunc.h"
#include "model/PrinterList.h"
#include "ports/CPHFunc.h"
#include "ports/CPortSupport.h"
#include "toolkit/ComPortTexts.h"

namespace cli {
namespace {

// A reachable board is asked at its address, any other by its MAC through the broadcast
// destination that found it.
bool ReadLink(const STPRINTER_INFO& record, LinkReading& reading)
{
    CNCFFunc ncf;
    NCF_WIFI_STATUS status{};
    const bool reachable = (record.wFlags & PIF_REACHABLE) != 0;
    const int result = reachable ? ncf.GetWiFiStatus(nullptr, record.NicInfo.dwIPAddress, &status)
                                 : ncf.GetWiFiStatus(record.NicInfo.abMACAddress, record.NicInfo.dwReserved, &status);
    // On failure the reading is left untouched, and the caller counts the failed read.
    if (result != 0)
        return false;
    reading = MakeLinkReading(status);
    return true;
}

void SearchPorts(const ExporterOptions& options, const StringLookup& strings, std::vector<ObservedDevice>& devices)
{
    if (!options.usb && !options.serial)
        return;
    // The search is built on the store and the port, so both are declared ahead of it and outlive
    // it.
    CPrinterList store;
    std::unique_ptr<CPortSupport> currentPort;
    CPortSearch search(store, currentPort, &g_phFunc);
    if (options.usb)
        search.SearchUsbPorts(search.ListUsbPorts());
    if (options.serial)
        search.SearchSerialPort(options.serial->com, kestrone::ComPortNamesFrom(strings));
    // Indexes count within one path. Each record is copied out because the store ends with this
    // function.
    for (int path : {PATH_USB, PATH_SERIAL})
        for (int i = 0; i < store.GetPrinterCount(path); ++i) {
            ObservedDevice device;
            device.found.path = path;
            store.GetPrinter(i, path, &device.found.record);
            devices.push_back(std::move(device));
        }
}

}  // namespace

RoundResult RunRound(const ExporterOptions& options, const StringLookup& strings, std::ostream& err)
{
    RoundResult round;
    CliSearchLink link(options.discover.timeoutSeconds, strings);
    NetworkSearchResult found = SearchNetwork(options.discover, link, "kestrone exporter", err);
    round.searched = found.started;
    round.droppedDatagrams = found.droppedDatagrams;
    for (FoundDevice& device : found.devices) {
        ObservedDevice observed;
        observed.found = std::move(device);
        // A wired board gets no link and counts as no failure. A wireless board whose read failed
        // stays in the list, without a link.
        if (observed.found.record.NicInfo.bWireless) {
            LinkReading reading;
            if (ReadLink(observed.found.record, reading))
                observed.link = reading;
            else
                ++round.failedReads;
        }
        round.devices.push_back(std::move(observed));
    }
    SearchPorts(options, strings, round.devices);
    return round;
}

}  // namespace cli
