#include "discovery/PortSearch.h"

#include "model/PrinterList.h"
#include "platform/Clock.h"
#include "ports/CComPortSupport.h"
#include "ports/CUSBPortSupport.h"

CPortSearch::CPortSearch(CPrinterList& store, std::unique_ptr<CPortSupport>& currentPort, CPHFunc* phFunc)
    : m_store(store), m_pCurrentPort(currentPort), m_pPhFunc(phFunc)
{}

std::vector<CPortSearch::PortEntry> CPortSearch::ListUsbPorts()
{
    std::vector<PortEntry> ports;
    const int count = m_ncfFunc.ListPort(QStringLiteral("USB"));
    for (int i = 0; i < count; ++i) {
        PortEntry entry;
        if (m_ncfFunc.GetPortEntry(i, entry.strName, entry.strPath) == 0)
            ports.push_back(std::move(entry));
    }
    return ports;
}

void CPortSearch::SearchUsbPorts(const std::vector<PortEntry>& ports)
{
    const CNCFFunc::ScopedLimits limits(CNCFFunc::PortLimits(true));
    for (const PortEntry& entry : ports) {
        if (m_bStop.load())
            break;
        m_pCurrentPort = std::make_unique<CUSBPortSupport>(m_pPhFunc);
        ExamineCurrentPort(entry.strPath.toLocal8Bit().constData(), nullptr, PATH_USB, entry.strName);
    }
}

void CPortSearch::SearchSerialPort(const COM_SETTINGS& com, const ports::ComPortNames& comNames)
{
    std::string name;
    std::string path;
    MakeComPortPath(com.nPort, comNames, &name, &path);
    const CNCFFunc::ScopedLimits limits(CNCFFunc::PortLimits(false));
    m_pCurrentPort = std::make_unique<CComPortSupport>();
    ExamineCurrentPort(path.c_str(), &com, PATH_SERIAL, QString::fromLocal8Bit(name));
}

void CPortSearch::ExamineCurrentPort(const char* path, const void* param, int pathType, const QString& portName)
{
    CPortSupport* port = m_pCurrentPort.get();
    NCF_NIC_INFO nic{};
    if (port->Open(path, param) && m_ncfFunc.GetNICInfoByHndl(port, &nic) == 0 && WaitUntilSettled(port))
        AddPortDevice(nic, pathType, portName);
    m_pCurrentPort.reset();  // closes the port
}

bool CPortSearch::WaitUntilSettled(CPortSupport* port)
{
    kestrone::IClock& clock = kestrone::Clock();
    const uint64_t start = clock.NowMs();
    NCF_TCPIP_SETTINGS reading{};
    uint32_t previous = 0;
    int equal = 0;
    while (!m_bStop.load()) {
        // An address still being assigned (DHCP, APIPA) changes between readings; a failed
        // read keeps the last reading.
        m_ncfFunc.GetSettingsByHndl(port, &reading, nullptr);
        equal = reading.dwIPAddress == previous ? equal + 1 : 0;
        previous = reading.dwIPAddress;
        if (equal >= kSettledComparisons)
            return true;
        if (clock.NowMs() - start >= kSettleGiveUpMs)
            return false;
    }
    return false;
}

void CPortSearch::AddPortDevice(const NCF_NIC_INFO& nic, int path, const QString& portName)
{
    NCF_IFB_STATUS status{};
    int result;
    {
        const CNCFFunc::ScopedLimits limits(CNCFFunc::PortLimits(path == PATH_USB));
        result = m_ncfFunc.GetIFBStatusByHndl(m_pCurrentPort.get(), &status);
    }
    if (result != 0)
        return;
    STPRINTER_INFO info;
    info.NicInfo = nic;
    info.IfbStatus = status;
    info.nInfoKind = INFO_KIND_IFB;
    info.strPortName = portName;
    info.wFlags = 0;
    m_store.AddPrinter(info, path);
}
