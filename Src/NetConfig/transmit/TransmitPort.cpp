#include "transmit/TransmitPort.h"

#include <string>

#include "model/NCFFunc.h"
#include "model/PrinterInfo.h"
#include "ports/CComPortSupport.h"
#include "ports/CPHFunc.h"
#include "ports/CUSBPortSupport.h"

namespace {

bool IsPath(const QString& name) { return name.contains(QLatin1Char('/')); }

// The device path of a listed USB interface name; the name itself when it is a path.
QString UsbPath(const QString& name)
{
    if (IsPath(name))
        return name;
    CNCFFunc ncf;
    const int count = ncf.ListPort(QStringLiteral("USB"));
    for (int i = 0; i < count; ++i) {
        QString entryName, path;
        if (ncf.GetPortEntry(i, entryName, path) == 0 && entryName.compare(name, Qt::CaseInsensitive) == 0)
            return path;
    }
    return {};
}

// The number at the end of a COM name ("COM3" gives 3); 0 when there is none in 1-256.
int TrailingPortNumber(const QString& name)
{
    int start = int(name.size());
    while (start > 0 && name[start - 1].isDigit())
        --start;
    bool ok = false;
    const int n = name.mid(start).toInt(&ok);
    return ok && n >= 1 && n <= 256 ? n : 0;
}

// The device path that opens the serial port named `name`, through the same COM names as
// the port listing; empty when no present port has that name.
std::string SerialPath(const QString& name, const COM_SETTINGS* com, const ports::ComPortNames& comNames)
{
    if (IsPath(name))
        return name.toLocal8Bit().toStdString();
    const int n = name.isEmpty() && com ? com->nPort : TrailingPortNumber(name);
    if (n == 0 || !IsComPortPresent(n, comNames))
        return {};
    std::string formed, path;
    MakeComPortPath(n, comNames, &formed, &path);
    if (!name.isEmpty() && QString::fromLocal8Bit(formed).compare(name, Qt::CaseInsensitive) != 0)
        return {};
    return path;
}

}  // namespace

std::unique_ptr<CPortSupport> OpenDevicePort(int pathType, const QString& portName, const COM_SETTINGS* com,
                                             const ports::ComPortNames& comNames)
{
    if (pathType == PATH_USB) {
        const QString path = UsbPath(portName);
        auto port = std::make_unique<CUSBPortSupport>(&g_phFunc);
        if (path.isEmpty() || !port->Open(path.toLocal8Bit().constData(), nullptr))
            return nullptr;
        return port;
    }
    if (pathType == PATH_SERIAL) {
        const std::string path = SerialPath(portName, com, comNames);
        auto port = std::make_unique<CComPortSupport>();
        if (path.empty() || !port->Open(path.c_str(), com))
            return nullptr;
        return port;
    }
    return nullptr;
}
