/*
 * Turns a list of devices into CSV or JSON bytes. DeviceFields is the one description of a device,
 * a list of named and typed fields, and both writers walk it, so a field added there reaches the
 * CSV header, the rows and the JSON objects together. CSV takes each value as text and quotes it
 * where needed; JSON keeps flags and numbers typed and is written in ASCII.
 */
#include "model/DeviceExport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdio>
#include <cstring>

#include "model/DeviceText.h"
#include "model/PrinterList.h"

namespace kestrone {
namespace {

// The value goes into in_addr as it stands, so it must already be in network byte order: on a
// little-endian machine 0x0100A8C0 gives 192.168.0.1.
std::string DottedAddress(uint32_t address)
{
    char text[INET_ADDRSTRLEN] = {};
    const in_addr a{address};
    inet_ntop(AF_INET, &a, text, sizeof text);
    return text;
}

std::string MacDigits(const uint8_t mac[6])
{
    // Twelve digits and the terminating zero.
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]);
    return text;
}

// The command line finds devices on the network paths only; the window also has the ports.
const char* PathName(int path)
{
    // A path not named here, PATH_WIRED_LAN included, comes out as wired.
    switch (path) {
    case PATH_WIRELESS_LAN: return "wireless";
    case PATH_USB: return "usb";
    case PATH_SERIAL: return "serial";
    default: return "wired";
    }
}

// Characters that make a spreadsheet read a cell as a formula (or, CR and tab, that some
// strip before they look).
bool StartsLikeAFormula(const QString& cell)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    return !cell.isEmpty() && kFormulaStarts.contains(cell.front());
}

// The apostrophe goes in before the quoting, so it ends up inside the quotes, directly before the
// formula character: =A1,"x" becomes "'=A1,""x""". Inner quotes are doubled before the outer pair
// is added, which must not be doubled itself.
QString CsvCell(QString cell)
{
    if (StartsLikeAFormula(cell))
        cell.prepend(QLatin1Char('\''));
    if (cell.contains(QLatin1Char(',')) || cell.contains(QLatin1Char('"')) || cell.contains(QLatin1Char('\r')) ||
        cell.contains(QLatin1Char('\n'))) {
        cell.replace(QLatin1Char('"'), QLatin1String("\"\""));
        return QLatin1Char('"') + cell + QLatin1Char('"');
    }
    return cell;
}

void AppendCsvRow(QString& out, const QStringList& cells)
{
    QStringList quoted;
    for (const QString& cell : cells)
        quoted << CsvCell(cell);
    out += quoted.join(QLatin1Char(',')) + QLatin1String("\r\n");
}

// Characters above ASCII occur only inside JSON strings, where \uXXXX stands for them, so the
// file can be written as ASCII: no editor or viewer then obeys a bidirectional control in it.
QByteArray AsciiJson(const QByteArray& utf8)
{
    QByteArray out;
    out.reserve(utf8.size());
    for (const QChar c : QString::fromUtf8(utf8)) {
        if (c.unicode() < 0x7F)
            out += char(c.unicode());
        else
            out += "\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0');
    }
    return out;
}

QJsonValue JsonValue(const DeviceField& f)
{
    switch (f.kind) {
    case DeviceField::Kind::Flag: return f.flag;
    case DeviceField::Kind::Number: return qint64(f.number);
    default: return f.Unicode();
    }
}

}  // namespace

QString DeviceField::Unicode() const
{
    switch (kind) {
    case Kind::Bytes: return DecodeDeviceText(bytes);
    case Kind::Text: return text;
    case Kind::Flag: return flag ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Number: return QString::number(number);
    }
    return {};
}

std::vector<DeviceField> DeviceFields(int path, const STPRINTER_INFO& r, const QString& noStatus)
{
    using Kind = DeviceField::Kind;
    // A name that fills the array may have no terminating zero, so strnlen bounds its length
    // below.
    const char* model = r.NicInfo.szModelName;
    return {
        {.name = "path", .bytes = PathName(path)},
        {.name = "address", .bytes = DottedAddress(r.NicInfo.dwIPAddress)},
        {.name = "mac", .bytes = MacDigits(r.NicInfo.abMACAddress)},
        {.name = "status", .kind = Kind::Text, .text = CPrinterList::GetStatusText(r, noStatus)},
        {.name = "model", .bytes = CPrinterList::GetModelBytes(r)},
        {.name = "reachable", .kind = Kind::Flag, .flag = (r.wFlags & PIF_REACHABLE) != 0},
        {.name = "interfaceModel", .bytes = std::string(model, strnlen(model, sizeof r.NicInfo.szModelName))},
        {.name = "kind", .kind = Kind::Number, .number = r.nInfoKind},
        {.name = "flags", .kind = Kind::Number, .number = r.wFlags},
        {.name = "foundThrough", .bytes = DottedAddress(r.NicInfo.dwReserved)},
    };
}

// Builds the fields of an empty record for their names alone, which keeps the CSV header in step
// with the rows. The names are string literals, so the pointers outlive the temporary fields.
std::vector<const char*> DeviceFieldNames()
{
    std::vector<const char*> names;
    for (const DeviceField& f : DeviceFields(PATH_WIRED_LAN, STPRINTER_INFO{}, QString()))
        names.push_back(f.name);
    return names;
}

// With no devices the result is the header row alone.
QByteArray DevicesCsv(const std::vector<ExportedDevice>& devices, const QString& noStatus)
{
    QString out;
    QStringList header;
    for (const char* name : DeviceFieldNames())
        header << QLatin1String(name);
    AppendCsvRow(out, header);
    for (const ExportedDevice& d : devices) {
        QStringList cells;
        for (const DeviceField& f : DeviceFields(d.path, d.record, noStatus))
            cells << ShowVisibly(f.Unicode());
        AppendCsvRow(out, cells);
    }
    return out.toUtf8();
}

QByteArray DevicesJson(const std::vector<ExportedDevice>& devices, const QString& noStatus)
{
    QJsonArray items;
    for (const ExportedDevice& d : devices) {
        // QJsonObject sorts its members by name, so their order in the file is not that of
        // DeviceFields.
        QJsonObject o;
        for (const DeviceField& f : DeviceFields(d.path, d.record, noStatus))
            o.insert(QLatin1String(f.name), JsonValue(f));
        items.append(o);
    }
    return AsciiJson(QJsonDocument(QJsonObject{{QStringLiteral("devices"), items}}).toJson(QJsonDocument::Indented));
}

}  // namespace kestrone
