// Shared pieces of the search engine's tests: a main window with a short timeout and a
// few texts, a store of each test's own, and the discovery answer of a simulated device as
// the search socket would receive it.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <QCoreApplication>

#include "FakeMainWindowLink.h"
#include "SimFixture.h"
#include "discovery/SearchReply.h"
#include "model/PrinterList.h"

namespace searchtest {

// Texts of the entries the engine and the store read.
inline std::map<int, QString> WindowStrings()
{
    return {{STR_NO_STATUS, "n/a"}, {STR_IFB_NAME_A, "Board-A"}, {STR_IFB_NAME_B, "Board-B"}};
}

// A device as most tests want it: a current wired board (hardware generation 2, so the
// old-wired flag stays clear) answering with the extended block.
sim::DeviceConfig Board(int index = 0);

// The answer `device` gives to the discovery query, parsed as OnReceive parses it.
SEARCH_REPLY AnswerOf(const sim::DeviceConfig& device, uint32_t target);

std::vector<STPRINTER_INFO> Stored(const CPrinterList& store, int path);

// Runs the Qt event loop until `done` holds; false when `seconds` pass first.
bool PumpUntil(const std::function<bool()>& done, int seconds = 10);

// (letter, function code) of each request a device received.
using Sent = std::vector<std::pair<char, uint32_t>>;

class SearchTest : public testsupport::SimFixture {
protected:
    SearchTest() { store.SetWindowLink(&window); }

    Sent RequestsOf(const std::string& device) const;
    std::vector<STPRINTER_INFO> Stored(int path) const { return searchtest::Stored(store, path); }

    FakeMainWindowLink window{WindowStrings(), 1};
    CPrinterList store;  // the searches of the test fill it
};

}  // namespace searchtest
