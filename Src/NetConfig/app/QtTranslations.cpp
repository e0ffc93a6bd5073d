#include "app/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "app/LanguageTable.h"

namespace kestrone {
namespace {

// Qt's catalogue of the language and, where the program corrects it, the program's own one
// (built into the program's resources), installed after it so that it is searched first.
struct InstalledQtCatalogues {
    std::unique_ptr<QTranslator> qt;
    std::unique_ptr<QTranslator> correction;
};

InstalledQtCatalogues g_catalogues;

void Remove(std::unique_ptr<QTranslator>& translator)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator.get());
        translator.reset();
    }
}

std::unique_ptr<QTranslator> Install(const QString& name, const QString& folder)
{
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, folder))
        return nullptr;
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace

bool InstallQtTranslation(int languageIndex)
{
    Remove(g_catalogues.correction);
    Remove(g_catalogues.qt);
    const LanguageInfo& language = LanguageByIndex(languageIndex);
    if (language.index == kLanguageEnglish)
        return false;
    g_catalogues.qt = Install(QStringLiteral("qtbase_") + QLatin1String(language.qtLanguage),
                              QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (!g_catalogues.qt)
        return false;
    if (language.qtOverride)
        g_catalogues.correction =
            Install(QStringLiteral("qtbase_") + QLatin1String(language.qtOverride), QStringLiteral(":/translations"));
    return true;
}

}  // namespace kestrone
