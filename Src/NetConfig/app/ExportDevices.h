// The main window's two Export commands: the devices of the path the list shows, or of every
// path, saved as CSV or JSON with the fields of kestrone discover --json (DeviceExport.h).
//
// The user picks the file and its type (by the dialog's filter) in a file dialog, which proposes
// a name with the day's date; the file is written whole to a temporary file beside it and
// renamed over it, so a failed write leaves the previous file as it was and no part of the new
// one. A message box then says where the file was saved, or why it could not be.
//
// Thread contract: user-interface thread only; the store is read through copies.
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <vector>

#include "model/DeviceExport.h"

class CStringTable;
class QWidget;

namespace kestrone {

enum class ExportScope { ShownPath, AllPaths };

// The store's devices: those of g_printerList.m_nSelPathType, or of every path in path order
// (wired, wireless, USB, serial), each path in store order.
std::vector<ExportedDevice> DevicesToExport(ExportScope scope);
// The store holds a device that the scope exports.
bool HasDevicesToExport(ExportScope scope);

// Writes `content` to `path` through a temporary file that is renamed over it; on failure
// nothing is left behind, the previous file is untouched and `error` says why.
bool WriteFileWhole(const QString& path, const QByteArray& content, QString& error);

// The name the file dialog proposes on `day`: "kestrone-devices-YYYY-MM-DD.csv".
QString ProposedExportName(const QDate& day);

// The command: the file dialog, proposing ProposedExportName(today), then the file; where it
// was saved is shown with entry 20054, a failure with entry 20053.
void ExportDevices(QWidget* parent, const CStringTable& table, ExportScope scope,
                   const QDate& today = QDate::currentDate());

}  // namespace kestrone
