#include "Cli/CliSetModelName.h"

#include <cstring>
#include <optional>

#include <QEventLoop>
#include <QTimer>

#include "Cli/CliApplication.h"
#include "Cli/CliSearchLink.h"
#include "discovery/SearchPrnPos.h"
#include "model/NCFFunc.h"
#include "model/PrinterList.h"
#include "platform/Clock.h"
#include "transmit/ModelNameRule.h"

namespace cli {
namespace {

constexpr int kStoreCheckMs = 20;

std::optional<STPRINTER_INFO> StoredRecordOf(const CPrinterList& store, const uint8_t mac[6])
{
    for (int path : {PATH_WIRED_LAN, PATH_WIRELESS_LAN})
        for (int i = 0; i < store.GetPrinterCount(path); ++i) {
            STPRINTER_INFO record;
            store.GetPrinter(i, path, &record);
            if (std::memcmp(record.NicInfo.abMACAddress, mac, 6) == 0)
                return record;
        }
    return std::nullopt;
}

// The record a search of `address` stores for the device with `mac`: the answers come
// through the event loop, the follow-up questions run on the search's worker. Waits until
// the record is there or the timeout has passed on the program's clock.
std::optional<STPRINTER_INFO> SearchRecordAt(uint32_t address, const uint8_t mac[6], int timeoutSeconds,
                                             const CommandStrings& strings)
{
    const auto application = EnsureApplication();
    CliSearchLink link(timeoutSeconds, strings.lookup());
    CPrinterList store;
    store.SetWindowLink(&link);
    std::optional<STPRINTER_INFO> found;
    {
        CSearchPrnPos search(store);
        if (!search.StartSearch(address))
            return std::nullopt;
        kestrone::IClock& clock = kestrone::Clock();
        const uint64_t end = clock.NowMs() + uint64_t(timeoutSeconds) * 1000;
        QEventLoop loop;
        QTimer check;
        QObject::connect(&check, &QTimer::timeout, [&] {
            found = StoredRecordOf(store, mac);
            if (found || clock.NowMs() >= end)
                loop.quit();
        });
        check.start(kStoreCheckMs);
        loop.exec();
        search.FinishAnswers();
        search.WaitForWorker();
        if (!found)
            found = StoredRecordOf(store, mac);
    }
    return found;
}

}  // namespace

std::string ModelNameRefusal(const TransmitCommand& command, const CommandStrings& strings, TransmitDevice& device)
{
    const DeviceTarget& t = command.target;
    if (t.port.kind != PortTarget::Kind::None)
        return strings.Message(20024) + " (--model-name needs a network target)";
    STPRINTER_INFO& record = device.record;
    if (!t.byMac) {
        const auto searched =
            SearchRecordAt(t.address, record.NicInfo.abMACAddress, CNCFFunc().GetMaxTimeout(), strings);
        if (!searched)
            return "--model-name: the device did not answer a search at " + AddressText(t.address);
        constexpr uint16_t kSearchFlags = PIF_REACHABLE | PIF_NO_EXT_INFO;
        record.wFlags = uint16_t((record.wFlags & ~kSearchFlags) | (searched->wFlags & kSearchFlags));
        record.nInfoKind = searched->nInfoKind;
        if (searched->nInfoKind == INFO_KIND_IFB)
            record.IfbStatus = searched->IfbStatus;
    }
    if (ModelNameWritable(record))
        return "";
    return "--model-name: this interface does not take a model name (as in the settings window, only an "
           "interface board that answers at its own address and reports no extended identity does)";
}

}  // namespace cli
