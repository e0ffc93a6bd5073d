/*
 * Swaps Qt's own translation when the interface language changes. The old translator is removed
 * first, so English or a failed load ends with Qt's built-in texts.
 */
#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "LanguageTable.h"

namespace kestrone {
namespace {

std::unique_ptr<QTranslator> g_translator;

}  // namespace

bool InstallQtTranslation(int languageIndex)
{
    // Uninstall before deleting, since Qt keeps a plain pointer to the translator.
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator.get());
        g_translator.reset();
    }
    const LanguageInfo& language = LanguageByIndex(languageIndex);
    if (language.index == kLanguageEnglish)
        return false;
    auto translator = std::make_unique<QTranslator>();
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qtbase_") + QLatin1String(language.qtLanguage), folder))
        return false;
    // Installing does not transfer ownership; the global keeps the translator alive while Qt uses
    // it.
    QCoreApplication::installTranslator(translator.get());
    g_translator = std::move(translator);
    return true;
}

}  // namespace kestrone
