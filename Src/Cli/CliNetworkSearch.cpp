#include "Cli/CliNetworkSearch.h"

#include <cstring>
#include <iostream>
#include <memory>

#include <QEventLoop>
#include <QTimer>

#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "platform/Clock.h"

namespace cli {
namespace {

size_t StoredDeviceCount(const CPrinterList& store)
{
    return size_t(store.GetPrinterCount(PATH_WIRED_LAN) + store.GetPrinterCount(PATH_WIRELESS_LAN));
}

// Runs the event loop until the end rule says that no more answers are to be taken.
void CollectAnswers(const DiscoverEndOptions& options, const CPrinterList& store,
                    const std::vector<std::unique_ptr<CSearchPrnPos>>& searches)
{
    kestrone::IClock& clock = kestrone::Clock();
    DiscoverEnd end(options, clock.NowMs());
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        size_t answers = 0;
        for (const auto& search : searches)
            answers += search->AnswersTaken();
        if (end.Reached(clock.NowMs(), answers, StoredDeviceCount(store)))
            loop.quit();
    });
    check.start(end.CheckIntervalMs());
    loop.exec();
}

std::vector<FoundDevice> StoredDevices(const CPrinterList& store)
{
    std::vector<FoundDevice> devices;
    for (int path : {PATH_WIRED_LAN, PATH_WIRELESS_LAN})
        for (int i = 0; i < store.GetPrinterCount(path); ++i) {
            FoundDevice d;
            d.path = path;
            store.GetPrinter(i, path, &d.record);
            devices.push_back(d);
        }
    return devices;
}

}  // namespace

NetworkSearchResult SearchNetwork(const DiscoverOptions& options, IMainWindowLink& link, const char* who,
                                  std::ostream& err)
{
    NetworkSearchResult result;
    // The run's own store, shown by `link`; it shows the wired path, so the engine tells the
    // link of every device as the window's search does.
    CPrinterList store;
    store.SetWindowLink(&link);
    std::vector<std::unique_ptr<CSearchPrnPos>> searches;
    for (uint32_t destination : options.destinations) {
        auto search = std::make_unique<CSearchPrnPos>(store);
        if (search->StartSearch(destination))
            searches.push_back(std::move(search));
        else
            err << who << ": cannot search through " << AddressText(destination) << ": "
                << (search->LastError() ? std::strerror(search->LastError()) : "the search thread did not start")
                << '\n';
    }
    if (searches.empty())
        return result;
    result.started = true;
    CollectAnswers(options.end, store, searches);
    // No answer is taken after the wait, but every answer taken is seen through: its
    // follow-up queries run to their end, side by side on all searches, and the listing
    // follows as soon as the last one is done.
    for (const auto& search : searches)
        search->FinishAnswers();
    for (const auto& search : searches) {
        search->WaitForWorker();
        result.droppedDatagrams += search->DroppedDatagrams();
    }
    searches.clear();

    result.devices = StoredDevices(store);
    return result;
}

}  // namespace cli
