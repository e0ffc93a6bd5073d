// What a device record becomes when devices are written out: the fields of kestrone discover
// --json, in that order, built in this one place so the command line and the window's Export
// can never disagree; and the window's two export files, CSV and JSON, made of those fields.
//
// Thread contract: none; works on copies. `noStatus` is the status text of a record without a
// status number (entry 10301 of the caller's string table), as CPrinterList::GetStatusText.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QByteArray>
#include <QString>

#include "model/PrinterInfo.h"

namespace kestrone {

// One field of a device. Byte texts (from the device, or ASCII of ours) stand for characters by
// the device-text rule (DeviceText.h), the same characters the window shows; the status is a
// text of the program's own.
struct DeviceField {
    enum class Kind { Bytes, Text, Flag, Number };
    const char* name = "";
    Kind kind = Kind::Bytes;
    std::string bytes{};
    QString text{};
    bool flag = false;
    int64_t number = 0;

    // The value as one text: bytes decoded by the device-text rule, "true"/"false", a number in
    // decimal.
    QString Unicode() const;
};

// A device with the search path it was found on.
struct ExportedDevice {
    int path = PATH_WIRED_LAN;
    STPRINTER_INFO record;
};

// path ("wired", "wireless", "usb" or "serial"), address, mac (twelve upper-case digits),
// status, model, reachable, interfaceModel, kind, flags, foundThrough (the broadcast
// destination that found it).
std::vector<DeviceField> DeviceFields(int path, const STPRINTER_INFO& record, const QString& noStatus);
// The field names in that order.
std::vector<const char*> DeviceFieldNames();

// RFC 4180 CSV in UTF-8 (no byte-order mark): a header row of the field names, then one row
// per device, each line ended by CR LF. Cells hold the texts as the window's list shows them
// (control and bidirectional characters as visible escapes, ShowVisibly), since a person reads
// the file in a viewer or a spreadsheet that would obey them. A cell holding a comma, a double quote, CR or LF is
// quoted, its quotes doubled. A cell that starts with =, +, -, @, a tab or CR gets a leading
// apostrophe, so a spreadsheet shows it as text instead of running it as a formula.
QByteArray DevicesCsv(const std::vector<ExportedDevice>& devices, const QString& noStatus);
// {"devices": [one object per device]}, the shape of kestrone discover --json, so the file
// also serves kestrone set --from-discover. Device texts as their characters (JSON data, not a
// display); every character above ASCII written as a \u escape, so the file is ASCII.
QByteArray DevicesJson(const std::vector<ExportedDevice>& devices, const QString& noStatus);

}  // namespace kestrone
