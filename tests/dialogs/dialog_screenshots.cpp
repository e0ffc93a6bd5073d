// Pictures of the search option dialogs as a user sees them, one per dialog and language:
//   dialogs-screenshots OUTPUT_FOLDER [LANGUAGE_FOLDER...]   (default EN DE RU)
// writes OUTPUT_FOLDER/<LANGUAGE>-<RESOURCE>.png. Runs offscreen; the serial ports shown are
// those of a fixture tree, never this machine's.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

#include "SerialPortFixture.h"
#include "platform/ResourceFolder.h"
#include "searchoptions/SearchCom.h"
#include "searchoptions/SearchMethod.h"
#include "searchoptions/SearchOptions.h"
#include "searchoptions/Timeout.h"
#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/StringTable.h"

#include <arpa/inet.h>

namespace {

// Returns whether the picture was written, which depends on `file` having a writable folder and a
// suffix Qt can encode; a failure is printed and left to the caller.
bool Save(QDialog& dialog, const QString& file)
{
    dialog.show();
    // No event loop runs in this program, so the pending show, layout and paint events are
    // delivered here, before the window is grabbed.
    QApplication::processEvents();
    const bool saved = dialog.grab().save(file);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", qPrintable(file), dialog.width(), dialog.height());
    dialog.hide();
    return saved;
}

bool ShootLanguage(const CStringTable& table, const QString& prefix)
{
    bool ok = true;
    const QList<SEARCH_ADDRESS> subnets{{inet_addr("192.168.10.0"), inet_addr("255.255.255.0")},
                                        {inet_addr("10.0.0.0"), inet_addr("255.0.0.0")},
                                        {inet_addr("172.16.0.0"), inet_addr("255.240.0.0")}};
    CSearchOptions options(&table);
    options.Load({true, subnets});
    options.findChild<CIPAddressCtrlEx*>("ctl1002")->SetAddress(0xC0A80A19);
    options.findChild<CIPAddressCtrlEx*>("ctl1003")->SetAddress(0xFFFFFF00);
    // The call stands on the right of &=, so it runs even when an earlier picture failed, and one
    // failure still makes the result false.
    ok &= Save(options, prefix + "IDD_SEARCH.png");

    CSearchMethod method(&table);
    method.Load(0x7, 0x8);
    ok &= Save(method, prefix + "IDD_SEARCH_METHOD.png");

    CSearchCom com(&table);
    com.Load({3, 5, 0, 0});
    ok &= Save(com, prefix + "IDD_SEARCH_COM.png");

    CTimeout timeout(&table);
    timeout.Load(6);
    ok &= Save(timeout, prefix + "IDD_TIMEOUT.png");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt removes the options it knows from argc and argv, so the count and the positions below are
    // those of the program's own arguments.
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dialogs-screenshots OUTPUT_FOLDER [LANGUAGE_FOLDER...]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(output);
    QStringList languages;
    for (int i = 2; i < argc; ++i)
        languages << QString::fromLocal8Bit(argv[i]);
    if (languages.isEmpty())
        languages = {"EN", "DE", "RU"};

    const QString resources = QString::fromStdString(platform::FindResourcesFolder());
    bool ok = true;
    for (const QString& language : languages) {
        CStringTable table;
        // A language without a loadable table is skipped: the others are still drawn, but the exit
        // code becomes 1.
        if (table.Load(resources + "/" + language + "/String.ini") != CStringTable::kLoaded) {
            std::fprintf(stderr, "no string file for %s in %s\n", qPrintable(language), qPrintable(resources));
            ok = false;
            continue;
        }
        // Has to outlive the dialogs of this language, since its destructor resets the port
        // folders; each round builds a new one.
        testsupport::SerialPortFixture ports;
        ports.AddPort(1);
        ports.AddPort(3);
        ports.AddPort(12);
        ok &= ShootLanguage(table, output + "/" + language + "-");
    }
    return ok ? 0 : 1;
}
