// Every text of every language file is drawn with real glyphs offscreen: laid out in the
// interface font the window uses for the language (plain and bold), each glyph that the fonts
// Qt picks (fallbacks included) give for it is a glyph of that font, never its missing-glyph
// box (glyph 0), and every character is one those fonts have. Japanese and Chinese texts draw
// their Han characters with their own language's font.
#include <QApplication>
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <gtest/gtest.h>

#include "LanguageShellTest.h"
#include "app/InterfaceFont.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"

using namespace kestrone;

namespace {

// Every text the program shows from a string file.
QStringList AllTexts(const CStringTable& table)
{
    QStringList texts;
    for (const NumberedEntry& entry : NumberedEntries())
        texts << table.GetString(entry.id);
    for (const SectionKeys& section : Sections())
        for (const int key : section.keys)
            texts << table.GetDlgString(QLatin1String(section.name), key);
    texts.removeAll(QString());
    return texts;
}

struct Drawn {
    QList<QRawFont> fonts;  // the fonts Qt picked for the text
    int missingGlyphs = 0;
};

Drawn Draw(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    while (layout.createLine().isValid()) {}
    layout.endLayout();
    Drawn drawn;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        drawn.fonts << run.rawFont();
        drawn.missingGlyphs += int(run.glyphIndexes().count(0));
    }
    return drawn;
}

class Glyphs : public ::testing::TestWithParam<LanguageInfo> {};

TEST_P(Glyphs, EveryTextHasRealGlyphsInTheWindowFont)
{
    const LanguageInfo& language = GetParam();
    CStringTable table;
    ASSERT_EQ(table.Load(QStringLiteral(KESTRONE_RESOURCES_DIR "/%1/String.ini").arg(QLatin1String(language.folder))),
              CStringTable::kLoaded);
    const QStringList texts = AllTexts(table);
    ASSERT_GT(texts.size(), 100);

    UseInterfaceFont(language.index);
    QFont bold = QApplication::font();
    bold.setBold(true);
    QSet<QString> families;
    for (const QFont& font : {QApplication::font(), bold}) {
        for (const QString& text : texts) {
            const Drawn drawn = Draw(text, font);
            EXPECT_EQ(drawn.missingGlyphs, 0) << language.folder << ": \"" << text.toStdString() << "\"";
            for (const QRawFont& raw : drawn.fonts)
                families << raw.familyName();
            for (const char32_t c : text.toUcs4()) {
                if (QChar::isSpace(c) || QChar::category(c) == QChar::Other_Control)
                    continue;
                bool supported = false;
                for (const QRawFont& raw : drawn.fonts)
                    supported = supported || raw.supportsCharacter(c);
                EXPECT_TRUE(supported) << language.folder << ": U+" << std::hex << unsigned(c) << " in \""
                                       << text.toStdString() << "\"";
            }
        }
    }
    // Japanese and Chinese texts draw with their own language's font alone.
    if (const char* han = HanFontFamily(language.index)) {
        EXPECT_EQ(families, QSet<QString>{QLatin1String(han)});
    }
    std::printf("%s drawn with: %s\n", language.folder,
                qPrintable(QStringList(families.begin(), families.end()).join(", ")));
}

KESTRONE_FOR_EACH_LANGUAGE(Glyphs);

}  // namespace
