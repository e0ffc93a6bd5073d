// Pictures of the wireless page (on a tab of a 640 x 480 window laid out as the settings sheet
// is: the tabs over OK and Cancel) and of its detail dialog, for register set A and set B in
// a few languages:
//   wireless-screenshots OUTPUT_FOLDER [LANGUAGE_FOLDER...]   (default EN DE RU)
// writes OUTPUT_FOLDER/<LANGUAGE>-<SET>-IDD_WIRELESS_DLG.png and ...-IDD_WIRELESS_DETAIL_DLG.png.
// Runs offscreen; no device is asked.
#include <QApplication>
#include <QDir>

#include <cstdio>

#include "WirelessFixture.h"

namespace {

bool Save(QWidget& window, const QString& file)
{
    QApplication::processEvents();
    const bool saved = window.grab().save(file);
    std::printf("%s %s (%dx%d)\n", saved ? "wrote" : "FAILED", qPrintable(file), window.width(), window.height());
    return saved;
}

bool Shoot(const char* language, const char* set, const NCF_WIRELESS_SETTINGS& fetched, const QString& prefix)
{
    wirelesstest::SheetLikeWindow sheet(fetched, language);
    sheet.window.show();
    const QString name = prefix + language + "-" + set + "-";
    bool ok = Save(sheet.window, name + "IDD_WIRELESS_DLG.png");

    CWirelessDetail detail(&wirelesstest::Strings(language));
    wirelesstest::LoadDetailDialog(detail, fetched);
    detail.show();
    ok &= Save(detail, name + "IDD_WIRELESS_DETAIL_DLG.png");
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: wireless-screenshots OUTPUT_FOLDER [LANGUAGE_FOLDER...]\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]) + "/";
    QDir().mkpath(output);
    QList<QByteArray> languages;
    for (int i = 2; i < argc; ++i)
        languages << argv[i];
    if (languages.isEmpty())
        languages = {"EN", "DE", "RU"};
    bool ok = true;
    for (const QByteArray& language : languages) {
        ok &= Shoot(language.constData(), "A", wirelesstest::SetA(), output);
        ok &= Shoot(language.constData(), "B", wirelesstest::SetB(), output);
    }
    return ok ? 0 : 1;
}
