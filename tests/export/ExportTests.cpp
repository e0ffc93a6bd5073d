// Export from the main window: the Device menu's two Export items chosen with the mouse, the
// file dialog answered with the keyboard, and the files read back. CSV (RFC 4180) and JSON hold
// every device with the fields kestrone discover --json gives for the same records, hostile
// device texts included; a write that fails shows the message and leaves the old file whole.
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Cli/CliDiscoverFormat.h"
#include "Cli/CliFleetTargets.h"
#include "FileSizeLimit.h"
#include "ShellFixture.h"
#include "TempFolder.h"
#include "app/CommandIds.h"
#include "app/NetConfigView.h"
#include "model/DeviceText.h"
#include "model/PrinterList.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

// A device as a search or a port examination would store it. Texts are byte texts as the
// device sends them; a status below 0 makes a record without board status (kind 2).
struct Device {
    int path;
    const char* address;
    uint8_t macLast;
    const char* model;
    const char* interfaceModel;
    int status;
    uint16_t flags;
};

// Quotes, commas, line breaks, escape sequences, bytes at or above 0x80, and starts that a
// spreadsheet would run as a formula; on every path, so "all paths" differs from the list.
const Device kDevices[] = {
    {PATH_WIRED_LAN, "192.168.1.20", 1, "=HYPERLINK(\"http://x.invalid\",\"open\")", "QL-N10", 0, PIF_REACHABLE},
    {PATH_WIRED_LAN, "192.168.1.21", 2, "QX-\xe9\xff \x1b[2J\x1b]0;title\x07", "+1,\"2\"", -1, 0},
    {PATH_WIRED_LAN, "10.0.0.1", 3, "line one\nline two\r\nthree", "-2+3", 7, PIF_REACHABLE | PIF_OLD_WIRED},
    {PATH_WIRELESS_LAN, "192.168.2.5", 4, "@SUM(A1)", "\tQM-W1", 3, PIF_REACHABLE},
    {PATH_USB, "255.255.255.255", 5, "QL-U1", "", 1, 0},
};

STPRINTER_INFO Record(const Device& d)
{
    STPRINTER_INFO r;
    r.NicInfo.abMACAddress[0] = 0x00;
    r.NicInfo.abMACAddress[1] = 0x1B;
    r.NicInfo.abMACAddress[5] = d.macLast;
    r.NicInfo.dwIPAddress = inet_addr(d.address);
    r.NicInfo.dwReserved = d.path <= PATH_WIRELESS_LAN ? 0xFFFFFFFF : 0;
    std::strncpy(r.NicInfo.szModelName, d.interfaceModel, sizeof r.NicInfo.szModelName - 1);
    if (d.status >= 0) {
        r.nInfoKind = INFO_KIND_IFB;
        r.IfbStatus.abStatus[1] = uint8_t(d.status);
        std::strncpy(r.IfbStatus.szPrinterModel, d.model, sizeof r.IfbStatus.szPrinterModel - 1);
    } else {
        r.nInfoKind = INFO_KIND_MODEL;
        std::strncpy(reinterpret_cast<char*>(r.ModelInfo.abData), d.model, sizeof r.ModelInfo.abData - 1);
    }
    r.wFlags = d.flags;
    return r;
}

// What kestrone discover --json prints for the store's devices of these paths, parsed.
QJsonArray DiscoverJson(const std::vector<int>& paths)
{
    std::vector<cli::FoundDevice> found;
    for (int path : paths)
        for (int index = 0; index < g_printerList.GetPrinterCount(path); ++index) {
            cli::FoundDevice d;
            d.path = path;
            g_printerList.GetPrinter(index, path, &d.record);
            found.push_back(d);
        }
    std::ostringstream out;
    cli::PrintDevicesJson(out, found, g_printerList.WindowString(STR_NO_STATUS));
    return QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
}

QString ValueText(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}

// A strict RFC 4180 reader: every record ends with CR LF; a quoted field may hold anything,
// with "" for a quote; anything else (a bare CR or LF, a quote inside an unquoted field,
// text after a closing quote) is an error.
std::vector<QStringList> ParseCsv(const QString& text, QString& error)
{
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('"')) {
            for (++i;; ++i) {
                if (i >= text.size()) {
                    error = QStringLiteral("unterminated quoted field");
                    return {};
                }
                if (text[i] == QLatin1Char('"')) {
                    if (i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i];
            }
        } else {
            while (i < text.size() && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\r')) {
                if (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\n')) {
                    error = QStringLiteral("quote or line feed in an unquoted field at %1").arg(i);
                    return {};
                }
                field += text[i++];
            }
        }
        record << field;
        field.clear();
        if (i < text.size() && text[i] == QLatin1Char(',')) {
            ++i;
        } else if (text.mid(i, 2) == QLatin1String("\r\n")) {
            i += 2;
            records.push_back(record);
            record.clear();
        } else {
            error = QStringLiteral("no comma or CR LF after a field at %1").arg(i);
            return {};
        }
    }
    return records;
}

bool StartsLikeAFormula(const QString& text)
{
    return !text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front());
}

// Records the boxes shown and answers OK, for a message whose system reason the test cannot
// know in advance.
class RecordedBoxes : public IMessageBoxAnswerer {
public:
    RecordedBoxes() : m_previous(SetMessageBoxAnswerer(this)) {}
    ~RecordedBoxes() override { SetMessageBoxAnswerer(m_previous); }
    MessageAnswer Answer(const ShownMessage& box) override
    {
        shown.push_back(box);
        return MessageAnswer::Ok;
    }
    std::vector<ShownMessage> shown;

private:
    IMessageBoxAnswerer* m_previous;
};

class ExportWindow : public ShellTest {
protected:
    ExportWindow() { QApplication::setAttribute(Qt::AA_DontUseNativeDialogs); }
    void TearDown() override { g_printerList.RemoveAll(0xF); }

    void StoreDevices(std::initializer_list<int> paths)
    {
        g_printerList.RemoveAll(0xF);
        for (const Device& d : kDevices)
            if (std::find(paths.begin(), paths.end(), d.path) != paths.end())
                g_printerList.AddPrinter(Record(d), d.path);
        Frame().RefreshList(g_printerList.m_nSelPathType);
    }

    // Clicks the Export item; the file dialog that opens gets its type chosen in the type list
    // with the keyboard (0 CSV, 1 JSON) and the file name, then Return. A question whether to
    // replace an existing file is answered Yes. Returns once the command is done.
    void ExportThroughMenu(int command, int typeIndex, const QString& file)
    {
        bool answered = false;
        QTimer answerer;
        answerer.setInterval(10);
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            if (!dialog || answered)
                return;
            answered = true;
            auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_TRUE(types && name);
            m_proposedName = name->text();
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Home);
            for (int step = 0; step < typeIndex; ++step)
                QTest::keyClick(types, Qt::Key_Down);
            m_nameForType = name->text();
            name->setFocus();
            name->setText(file);  // typed keys would open the name completer
            // Return comes from the dialog's own loop, so this timer answers what it opens.
            QMetaObject::invokeMethod(
                name, [name] { QTest::keyClick(name, Qt::Key_Return); }, Qt::QueuedConnection);
        });
        answerer.start();
        QMenu* device = ClickMenuTitle(10);
        QAction* item = Frame().MenuCommand(command);
        ASSERT_TRUE(item && item->isEnabled());
        QTest::mouseClick(device, Qt::LeftButton, {}, device->actionGeometry(item).center());
        for (int wait = 0; wait < 500 && QApplication::activeModalWidget(); ++wait)
            QTest::qWait(10);
        answerer.stop();
        EXPECT_TRUE(answered) << "no file dialog opened";
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "a dialog is still open";
    }

    testsupport::TempFolder m_folder;
    QString m_proposedName;  // the name the last file dialog offered
    QString m_nameForType;   // and after the type was chosen
};

// The file's rows against kestrone discover --json: the header names the fields in its order,
// each row holds the same values as the window's list shows them (control characters as
// visible escapes), a formula start is prefixed with an apostrophe.
void ExpectCsvHolds(const QByteArray& bytes, const QJsonArray& discover, const char* why)
{
    const QString text = QString::fromUtf8(bytes);
    ASSERT_EQ(text.toUtf8(), bytes) << why << ": not valid UTF-8";
    QString error;
    const std::vector<QStringList> rows = ParseCsv(text, error);
    ASSERT_EQ(error, QString()) << why;
    const QStringList header = QStringLiteral("path,address,mac,status,model,reachable,interfaceModel,kind,flags,"
                                              "foundThrough")
                                   .split(QLatin1Char(','));
    ASSERT_EQ(rows.size(), size_t(discover.size()) + 1) << why;
    EXPECT_EQ(rows[0], header) << why;
    for (qsizetype row = 0; row < discover.size(); ++row) {
        const QJsonObject device = discover[row].toObject();
        ASSERT_EQ(rows[row + 1].size(), header.size()) << why << " row " << row;
        EXPECT_EQ(device.keys().size(), header.size()) << why;
        for (qsizetype column = 0; column < header.size(); ++column) {
            const QString value = ShowVisibly(ValueText(device.value(header[column])));
            const QString expected = StartsLikeAFormula(value) ? QLatin1Char('\'') + value : value;
            EXPECT_EQ(rows[row + 1][column], expected) << why << " row " << row << " " << header[column].toStdString();
        }
    }
}

void ExpectJsonHolds(const QByteArray& bytes, const QJsonArray& discover, const char* why)
{
    ASSERT_EQ(QString::fromUtf8(bytes).toUtf8(), bytes) << why << ": not valid UTF-8";
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << why << ": " << error.errorString().toStdString();
    EXPECT_EQ(document.object().keys(), QStringList{QStringLiteral("devices")}) << why;
    EXPECT_EQ(document.object().value(QStringLiteral("devices")).toArray(), discover) << why;
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ExportWindow, ListOrAllPathsAsCsvOrJsonHoldTheFieldsOfDiscover)
{
    ASSERT_TRUE(Start());
    StoreDevices({PATH_WIRED_LAN, PATH_WIRELESS_LAN, PATH_USB});
    ASSERT_EQ(g_printerList.m_nSelPathType, PATH_WIRED_LAN);

    // The command line's values themselves: device bytes read as Latin-1, the record's status,
    // and the USB device named by its path.
    const QJsonArray all = DiscoverJson({PATH_WIRED_LAN, PATH_WIRELESS_LAN, PATH_USB, PATH_SERIAL});
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all[0].toObject().value("model").toString(), QString::fromLatin1(kDevices[0].model));
    EXPECT_EQ(all[1].toObject().value("model").toString(),
              QStringLiteral("QX-\u00e9\u00ff \u001b[2J\u001b]0;title\u0007"));
    EXPECT_EQ(all[1].toObject().value("status").toString(), English(STR_NO_STATUS));
    EXPECT_EQ(all[2].toObject().value("status").toString(), QStringLiteral("7"));
    EXPECT_EQ(all[4].toObject().value("path").toString(), QStringLiteral("usb"));

    struct Row {
        const char* why;
        int command;
        int type;  // 0 CSV, 1 JSON
        const char* typed;
        const char* written;  // the typed name gets the type's suffix when it has none
        std::vector<int> paths;
    } rows[] = {
        {"the list as CSV", ID_DEVICE_EXPORT_LIST, 0, "list.csv", "list.csv", {PATH_WIRED_LAN}},
        {"the list as JSON, the suffix added", ID_DEVICE_EXPORT_LIST, 1, "list", "list.json", {PATH_WIRED_LAN}},
        {"all paths as CSV, the suffix added",
         ID_DEVICE_EXPORT_ALL,
         0,
         "all",
         "all.csv",
         {PATH_WIRED_LAN, PATH_WIRELESS_LAN, PATH_USB, PATH_SERIAL}},
        {"all paths as JSON",
         ID_DEVICE_EXPORT_ALL,
         1,
         "all.json",
         "all.json",
         {PATH_WIRED_LAN, PATH_WIRELESS_LAN, PATH_USB, PATH_SERIAL}},
        {"the type follows the filter, not the name",
         ID_DEVICE_EXPORT_LIST,
         1,
         "named.csv",
         "named.csv",
         {PATH_WIRED_LAN}},
    };
    for (const Row& r : rows) {
        const QString typed = QString::fromStdString(m_folder.File(r.typed));
        const QString written = QString::fromStdString(m_folder.File(r.written));
        RecordedBoxes boxes;
        ExportThroughMenu(r.command, r.type, typed);
        EXPECT_EQ(m_proposedName,
                  QStringLiteral("kestrone-devices-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate)))
            << r.why << ": the name offered, with the day's date";
        EXPECT_TRUE(m_nameForType.endsWith(r.type == 0 ? QLatin1String(".csv") : QLatin1String(".json")))
            << r.why << ": the offered name follows the type: " << m_nameForType.toStdString();
        ASSERT_EQ(boxes.shown.size(), 1u) << r.why;
        EXPECT_EQ(boxes.shown[0].text, FormatEntry(English(20054), {written})) << r.why << ": where it was saved";
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Information) << r.why;
        const QByteArray bytes = ReadFile(written);
        ASSERT_FALSE(bytes.isEmpty()) << r.why;
        if (r.type == 0)
            ExpectCsvHolds(bytes, DiscoverJson(r.paths), r.why);
        else
            ExpectJsonHolds(bytes, DiscoverJson(r.paths), r.why);
    }
    // kestrone set --from-discover takes the window's JSON file as it stands.
    std::vector<cli::FleetTarget> targets;
    std::string error;
    EXPECT_TRUE(cli::ReadDiscoverFile(ReadFile(QString::fromStdString(m_folder.File("list.json"))), "list.json",
                                      targets, error))
        << error;
    EXPECT_EQ(targets.size(), 3u);

    // Only the files asked for: no temporary file stayed behind.
    EXPECT_EQ(QDir(QString::fromStdString(m_folder.path())).entryList(QDir::Files),
              (QStringList{"all.csv", "all.json", "list.csv", "list.json", "named.csv"}));
}

TEST_F(ExportWindow, TheListAndBothFilesReadDeviceTextsByOneRule)
{
    // The list shows each model text as the CSV file holds it; the JSON files hold its
    // characters: UTF-8 where the bytes are UTF-8, else each byte as Latin-1, and controls and
    // bidirectional characters shown as escapes where a person reads them.
    struct Row {
        const char* model;
        QString shown;
        QString characters;
        const char* why;
    } rows[] = {
        {"Caf\xc3\xa9", u"Caf\u00e9"_qs, u"Caf\u00e9"_qs, "UTF-8"},
        {"Caf\xe9", u"Caf\u00e9"_qs, u"Caf\u00e9"_qs, "not UTF-8: Latin-1"},
        {"QX \xe2\x80\xae"
         "002",
         u"QX \\u202e002"_qs, u"QX \u202e002"_qs, "a right-to-left override"},
        {"QX\x07\x85", u"QX\\x07\\x85"_qs, u"QX\u0007\u0085"_qs, "a control byte, and a C1 byte as Latin-1"},
    };
    ASSERT_TRUE(Start());
    g_printerList.RemoveAll(0xF);
    for (const Row& row : rows) {
        Device d = kDevices[0];
        d.model = row.model;
        d.macLast = uint8_t(10 + g_printerList.GetPrinterCount(PATH_WIRED_LAN));
        g_printerList.AddPrinter(Record(d), PATH_WIRED_LAN);
    }
    Frame().RefreshList(PATH_WIRED_LAN);
    RecordedBoxes saved;  // where each file went
    ExportThroughMenu(ID_DEVICE_EXPORT_LIST, 0, QString::fromStdString(m_folder.File("texts.csv")));
    ExportThroughMenu(ID_DEVICE_EXPORT_LIST, 1, QString::fromStdString(m_folder.File("texts.json")));
    EXPECT_EQ(saved.shown.size(), 2u);
    QString error;
    const std::vector<QStringList> csv =
        ParseCsv(QString::fromUtf8(ReadFile(QString::fromStdString(m_folder.File("texts.csv")))), error);
    ASSERT_EQ(error, QString());
    ASSERT_EQ(csv.size(), std::size(rows) + 1);
    const QJsonArray file = QJsonDocument::fromJson(ReadFile(QString::fromStdString(m_folder.File("texts.json"))))
                                .object()
                                .value("devices")
                                .toArray();
    const QJsonArray discover = DiscoverJson({PATH_WIRED_LAN});
    ASSERT_EQ(file.size(), qsizetype(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        EXPECT_EQ(Frame().ListView()->topLevelItem(int(i))->text(3), row.shown) << row.why;
        EXPECT_EQ(csv[i + 1][4], row.shown) << row.why;
        EXPECT_EQ(file[qsizetype(i)].toObject().value("model").toString(), row.characters) << row.why;
        EXPECT_EQ(discover[qsizetype(i)].toObject().value("model").toString(), row.characters) << row.why;
    }
    const QByteArray json = ReadFile(QString::fromStdString(m_folder.File("texts.json")));
    EXPECT_TRUE(std::all_of(json.begin(), json.end(), [](char c) { return uchar(c) < 0x80; }))
        << "the JSON file is ASCII, so no viewer obeys a control in it";
}

TEST_F(ExportWindow, ItemsSitInTheDeviceMenuAndAreEnabledWhenTheStoreHoldsWhatTheyExport)
{
    ASSERT_TRUE(Start());
    for (int command : {ID_DEVICE_EXPORT_LIST, ID_DEVICE_EXPORT_ALL}) {
        QAction* item = Frame().MenuCommand(command);
        ASSERT_NE(item, nullptr) << command;
        EXPECT_EQ(item->parent(), Frame().MenuCommand(10)->menu()) << command;
        EXPECT_EQ(item->text(), EnglishDlg(sections::kMenu, command)) << command;
        EXPECT_EQ(item->statusTip(), English(command)) << command;
        EXPECT_FALSE(English(command).isEmpty()) << command;
    }

    struct Row {
        const char* why;
        std::initializer_list<int> paths;
        bool list;
        bool all;
    } rows[] = {
        {"empty store", {}, false, false},
        {"a device only on USB while the list shows the wired path", {PATH_USB}, false, true},
        {"a device on the shown path", {PATH_WIRED_LAN}, true, true},
    };
    for (const Row& r : rows) {
        StoreDevices(r.paths);
        ClickMenuTitle(10)->close();  // opening the menu updates its items
        EXPECT_EQ(Frame().MenuCommand(ID_DEVICE_EXPORT_LIST)->isEnabled(), r.list) << r.why;
        EXPECT_EQ(Frame().MenuCommand(ID_DEVICE_EXPORT_ALL)->isEnabled(), r.all) << r.why;
    }
}

TEST_F(ExportWindow, AFailedWriteShowsTheMessageAndLeavesTheOldFileWhole)
{
    ASSERT_TRUE(Start());
    StoreDevices({PATH_WIRED_LAN, PATH_WIRELESS_LAN, PATH_USB});
    const std::string old = "path,address\r\nwired,192.0.2.1\r\n";
    for (int type : {0, 1}) {
        const QString target = QString::fromStdString(m_folder.Write(type == 0 ? "old.csv" : "old.json", old));
        RecordedBoxes boxes;
        {
            testsupport::FileSizeLimit limit(old.size());  // the old file fits, the new one does not
            ExportThroughMenu(ID_DEVICE_EXPORT_ALL, type, target);
        }
        ASSERT_EQ(boxes.shown.size(), 1u) << type;
        EXPECT_EQ(boxes.shown[0].icon, MessageIcon::Exclamation);
        const QString beforeReason =
            FormatEntry(English(20053), {target, QStringLiteral("\x01")}).section('\x01', 0, 0);
        EXPECT_TRUE(boxes.shown[0].text.startsWith(beforeReason)) << boxes.shown[0].text.toStdString();
        EXPECT_NE(boxes.shown[0].text, FormatEntry(English(20053), {target, QString()})) << "the system's reason";
        EXPECT_EQ(ReadFile(target).toStdString(), old) << type;
    }
    EXPECT_EQ(QDir(QString::fromStdString(m_folder.path())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"old.csv", "old.json"}))
        << "no temporary file stays behind";
}

}  // namespace
