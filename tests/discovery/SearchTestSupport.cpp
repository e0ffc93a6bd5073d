/*
 * Gives the search tests a board to simulate, the record its answer becomes, and a way to wait for
 * results. A device description is turned into a simulated device, which is handed a discovery
 * query; the datagram it returns is parsed into a search reply. What a search has put in a store
 * is copied out by index, once the event loop has been pumped until a condition holds or time runs
 * out.
 */
#include "SearchTestSupport.h"

#include <QEventLoop>
#include <QTimer>

namespace searchtest {

sim::DeviceConfig Board(int index)
{
    sim::DeviceConfig d = testsupport::Device(index);
    d.hardwareVersion = 0x0201;
    d.extended = true;
    d.softwareLevel = 0x37;
    d.capabilities = 0x4;
    return d;
}

SEARCH_REPLY AnswerOf(const sim::DeviceConfig& device, uint32_t target)
{
    sim::SimDevice simulated(device);
    const sim::Bytes query = sim::BuildReply('P', 0, 0, {});  // a "P" request has the same header
    const auto answers = simulated.Handle(query.data(), query.size());
    EXPECT_EQ(answers.size(), 1u) << device.name << " gave no discovery answer";
    // EXPECT_EQ does not leave the function, so an empty list has to be caught before back() is
    // called on it.
    if (answers.empty())
        return {};
    const sim::Bytes& d = answers.back().datagram;
    return MakeSearchReply(d.data(), d.size(), testsupport::ToNetwork(device.address), target);
}

std::vector<STPRINTER_INFO> Stored(const CPrinterList& store, int path)
{
    std::vector<STPRINTER_INFO> out(size_t(store.GetPrinterCount(path)));
    for (size_t i = 0; i < out.size(); ++i)
        store.GetPrinter(int(i), path, &out[i]);
    return out;
}

bool PumpUntil(const std::function<bool()>& done, int seconds)
{
    // The workers change the store without telling this thread, so the loop looks at
    // the condition on a short timer while it serves the sockets.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // Looking once before the loop starts means a condition that already holds costs no waiting
    // and never enters exec().
    bool met = done();
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        met = done();
        if (met || std::chrono::steady_clock::now() > end)
            loop.quit();
    });
    look.start(2);
    if (!met)
        loop.exec();
    return met;
}

Sent SearchTest::RequestsOf(const std::string& device) const
{
    Sent out;
    for (const sim::Request& r : Requests(device))
        out.emplace_back(r.type, r.function);
    return out;
}

}  // namespace searchtest
