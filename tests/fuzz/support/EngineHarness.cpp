/*
 * Runs the engine's search code inside the fuzz process against a device on a loopback address,
 * and turns the outcome into a Record by which two runs can be compared. One set of objects is
 * built on first use and shared by later calls, so Search empties the printer store before and
 * after its work. Search and QueryModelInfo both send a 1024-byte datagram padded with the chosen
 * filling through the receive path first, then play the real answers, and finally record the
 * results together with the requests the code sent. Because of the shared state, calls must not
 * overlap.
 */
#include "EngineHarness.h"

#include <QCoreApplication>

#include <cstring>

#include "FakeMainWindowLink.h"
#include "FuzzConstants.h"
#include "discovery/SearchFunc.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"

namespace fuzz {
namespace {

class SearchUnderTest : public CSearchPrnPos {
public:
    SearchUnderTest(CPrinterList& store) : CSearchPrnPos(store) {}  // NOLINT: built in an array
    void Receive() { OnReceive(0); }
};

std::map<int, QString> WindowTexts()
{
    return {{STR_NO_STATUS, "n/a"}, {STR_IFB_NAME_A, "IFB-N1"}, {STR_IFB_NAME_B, "IFB-W1"}};
}

// Goes field by field, because padding bytes in a whole-struct copy could differ between runs that
// behaved the same.
void PutModelInfo(Record& out, const MODEL_INFO& m)
{
    out.PutBytes(m.abMACAddress, sizeof m.abMACAddress);
    out.Put(m.bInfoByte);
    out.Put(m.wInfoWord);
    out.Put(m.wBlockLength);
    out.PutBytes(m.abData, sizeof m.abData);
    out.Put(m.wFirstLength);
    out.Put(m.wModelOffset);
}

void PutPrinter(Record& out, const STPRINTER_INFO& p)
{
    const NCF_NIC_INFO& n = p.NicInfo;
    out.PutBytes(n.abMACAddress, sizeof n.abMACAddress);
    out.Put(n.dwIPAddress);
    out.Put(n.dwReserved);
    out.PutBytes(n.szModelName, sizeof n.szModelName);
    out.Put(n.wHardwareVersion);
    out.Put(n.wSoftwareVersion);
    out.Put(n.bWireless);
    out.PutBytes(&p.IfbStatus, sizeof p.IfbStatus);  // char arrays only: no padding
    PutModelInfo(out, p.ModelInfo);
    out.Put(p.nInfoKind);
    out.Put(p.wFlags);
    out.PutText(p.strPortName.toStdString());
}

// The size goes ahead of the bytes so that requests of 1 and 2 bytes differ from requests of 2 and
// 1 with the same content.
void PutRequests(Record& out, const std::vector<Datagram>& requests)
{
    for (const Datagram& d : requests) {
        out.Put(uint32_t(d.size()));
        out.PutBytes(d.data(), d.size());
    }
}

}  // namespace

// Declaration order matters: argc and argv must exist before the QCoreApplication, which keeps a
// reference to argc, and the store before the searches built on it.
struct EngineHarness::Parts {
    int argc = 1;
    char name[8] = "fuzz";
    char* argv[2] = {name, nullptr};
    QCoreApplication application{argc, argv};
    FakeMainWindowLink window{WindowTexts(), 6};
    LoopbackDevice device;
    CPrinterList store;  // both searches fill it
    SearchUnderTest searches[2]{{store}, {store}};
};

EngineHarness& EngineHarness::Instance()
{
    static EngineHarness harness;
    return harness;
}

EngineHarness::EngineHarness() : m_parts(new Parts)
{
    m_parts->store.SetWindowLink(&m_parts->window);
    for (SearchUnderTest& search : m_parts->searches) {
        // The discovery query goes to the device's own loopback address; the worker is
        // stopped again so that answers are processed on this thread.
        if (!search.StartSearch(m_parts->device.Address()))
            Fail("a search did not start");
        search.StopWorker();
    }
    // Drops the discovery queries sent while starting, which belong to no run.
    m_parts->device.Forget();
}

LoopbackDevice& EngineHarness::device() { return m_parts->device; }

Record EngineHarness::Search(int which, uint8_t filling, const std::vector<Datagram>& arrivals,
                             const LoopbackDevice::Responder& responder, int& stored)
{
    SearchUnderTest& search = m_parts->searches[which];
    LoopbackDevice& device = m_parts->device;
    CPrinterList& store = m_parts->store;
    store.RemoveAll(15);
    device.Forget();
    device.SetResponder(responder);

    // Leaves run-specific bytes in the receive buffer; code that reads past the end of a short
    // arrival can then give different Records for the two fillings.
    Datagram junk(1024, filling);
    junk[0] = 'X';
    device.SendToLocalPort(junk, search.LocalPort());
    search.Receive();
    for (const Datagram& arrival : arrivals) {
        device.SendToLocalPort(arrival, search.LocalPort());
        search.Receive();
    }

    Record out;
    stored = 0;
    for (int path : {PATH_WIRED_LAN, PATH_WIRELESS_LAN}) {
        const int count = store.GetPrinterCount(path);
        out.Put(count);
        stored += count;
        for (int i = 0; i < count; ++i) {
            STPRINTER_INFO p;
            store.GetPrinter(i, path, &p);
            PutPrinter(out, p);
        }
    }
    PutRequests(out, device.Requests());
    store.RemoveAll(15);
    return out;
}

Record EngineHarness::QueryModelInfo(bool reachable, uint8_t filling, const LoopbackDevice::Responder& responder,
                                     bool& ok)
{
    LoopbackDevice& device = m_parts->device;
    SEARCH_REPLY rec;
    rec.dwFrom = device.Address();
    rec.dwTarget = device.Address();
    rec.wResult = 0xE000;
    std::memcpy(rec.abMACAddress, kDeviceMac, 6);

    CSearchFunc func(m_parts->store, nullptr);
    device.Forget();
    // Answers with the request's first 14 bytes, except for 'q' at 5 and zeros at 10 and 11, and
    // with the filling behind them.
    device.SetResponder([filling](const Datagram& request) {
        Datagram full(1024, filling);
        std::memcpy(full.data(), request.data(), std::min<size_t>(request.size(), 14));
        full[5] = 'q';
        full[10] = full[11] = 0;
        return std::vector<Datagram>{full};
    });
    // A copy takes this reply, so that its filling does not end up in the rec that is recorded
    // below.
    SEARCH_REPLY poisoned = rec;
    (void)func.QueryModelInfo(poisoned, true);

    device.Forget();
    device.SetResponder(responder);
    ok = func.QueryModelInfo(rec, reachable);

    Record out;
    out.Put(ok);
    PutModelInfo(out, rec.modelInfo);
    PutRequests(out, device.Requests());
    return out;
}

}  // namespace fuzz
