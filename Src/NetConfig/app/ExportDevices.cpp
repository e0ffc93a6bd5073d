#include "app/ExportDevices.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

#include "model/PrinterList.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringTable.h"

namespace kestrone {
namespace {

// "String Table" entries of the Export commands.
constexpr int kDialogTitleEntry = 20050;
constexpr int kCsvFilterEntry = 20051;
constexpr int kJsonFilterEntry = 20052;
constexpr int kSaveFailedEntry = 20053;
constexpr int kSavedEntry = 20054;

void AppendPath(std::vector<ExportedDevice>& devices, int path)
{
    const int count = g_printerList.GetPrinterCount(path);
    for (int index = 0; index < count; ++index) {
        ExportedDevice device;
        device.path = path;
        g_printerList.GetPrinter(index, path, &device.record);
        devices.push_back(std::move(device));
    }
}

// A filter of the dialog: the entry's name, then the pattern, which stays out of the string
// file so no translation can break it.
QString Filter(const CStringTable& table, int entry, const char* pattern)
{
    return QStringLiteral("%1 (%2)").arg(table.GetString(entry), QLatin1String(pattern));
}

}  // namespace

std::vector<ExportedDevice> DevicesToExport(ExportScope scope)
{
    std::vector<ExportedDevice> devices;
    if (scope == ExportScope::ShownPath) {
        AppendPath(devices, g_printerList.m_nSelPathType);
    } else {
        for (int path = 0; path < PATH_TYPE_COUNT; ++path)
            AppendPath(devices, path);
    }
    return devices;
}

bool HasDevicesToExport(ExportScope scope)
{
    if (scope == ExportScope::ShownPath)
        return g_printerList.GetPrinterCount(g_printerList.m_nSelPathType) > 0;
    for (int path = 0; path < PATH_TYPE_COUNT; ++path)
        if (g_printerList.GetPrinterCount(path) > 0)
            return true;
    return false;
}

bool WriteFileWhole(const QString& path, const QByteArray& content, QString& error)
{
    QSaveFile file(path);
    // No fallback to writing the file in place where no temporary file can be made beside it.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a short write (a full disk, a file size limit) shows here: a buffered
    // file may pass it over and commit a cut file as if it were whole. The write after a
    // short one fails and tells why.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    for (qsizetype done = 0; written && done < content.size();) {
        const qint64 count = file.write(content.constData() + done, content.size() - done);
        written = count > 0;
        done += written ? count : 0;
    }
    if (written && file.commit())
        return true;
    error = file.errorString();
    return false;  // the file's destructor removes the temporary file it did not commit
}

QString ProposedExportName(const QDate& day)
{
    return QStringLiteral("kestrone-devices-%1.csv").arg(day.toString(Qt::ISODate));
}

void ExportDevices(QWidget* parent, const CStringTable& table, ExportScope scope, const QDate& today)
{
    const QString csvFilter = Filter(table, kCsvFilterEntry, "*.csv");
    const QString jsonFilter = Filter(table, kJsonFilterEntry, "*.json");
    QFileDialog dialog(parent, table.GetString(kDialogTitleEntry));
    dialog.setObjectName(QStringLiteral("exportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The user's documents folder where there is one, not the folder the program was started in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    dialog.setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog.setNameFilters({csvFilter, jsonFilter});
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    // The dialog swaps the proposed name's suffix when the user picks the other type.
    dialog.selectFile(ProposedExportName(today));
    // A name typed without a suffix gets the chosen type's, before the dialog asks about
    // replacing an existing file.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& filter) {
        dialog.setDefaultSuffix(filter == jsonFilter ? QStringLiteral("json") : QStringLiteral("csv"));
    });
    // Qt's own dialog opens too narrow for its four file columns; wide enough for them.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(720, 440)));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    const bool json = dialog.selectedNameFilter() == jsonFilter;

    // The store is read after the dialog, so the file holds what the list shows now.
    const std::vector<ExportedDevice> devices = DevicesToExport(scope);
    const QString noStatus = table.GetString(STR_NO_STATUS);
    QString error;
    if (!WriteFileWhole(path, json ? DevicesJson(devices, noStatus) : DevicesCsv(devices, noStatus), error)) {
        ShowMessageBox(parent, FormatEntry(table.GetString(kSaveFailedEntry), {path, error}), MessageIcon::Exclamation);
        return;
    }
    ShowMessageBox(parent, FormatEntry(table.GetString(kSavedEntry), {QDir::toNativeSeparators(path)}),
                   MessageIcon::Information);
}

}  // namespace kestrone
