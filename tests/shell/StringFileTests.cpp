// The installed string files against the program's list of looked-up keys: every key has a
// text, and every formatted entry carries exactly the conversions the program fills.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "QtPrinters.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"

namespace {

const std::string kResources = KESTRONE_RESOURCES_DIR;
const char* const kLanguageFolders[] = {"JA", "EN", "SC", "TC", "DE", "ES", "FR", "IT", "NL", "PT", "RU"};

class LanguageFile : public ::testing::TestWithParam<const char*> {
protected:
    std::string Folder() const { return kResources + "/" + GetParam(); }
};

}  // namespace

TEST_P(LanguageFile, HasATextForEveryKeyTheProgramLooksUp)
{
    CStringTable table;
    ASSERT_EQ(table.Load(QString::fromStdString(Folder() + "/String.ini")), CStringTable::kLoaded);

    std::string missing, badFormats;
    for (const kestrone::NumberedEntry& entry : kestrone::NumberedEntries()) {
        const QString text = table.GetString(entry.id);
        if (text.isEmpty()) {
            missing += " " + std::to_string(entry.id);
        } else if (kestrone::ConversionKinds(text) != QLatin1String(entry.arguments)) {
            badFormats += "\n  " + std::to_string(entry.id) + " takes \"" + entry.arguments + "\" but holds \"" +
                          text.toStdString() + "\"";
        }
    }
    for (const kestrone::SectionKeys& section : kestrone::Sections())
        for (int key : section.keys)
            if (table.GetDlgString(QString::fromLatin1(section.name), key).isEmpty())
                missing += std::string(" ") + section.name + "/" + std::to_string(key);

    EXPECT_EQ(missing, "") << "keys without a text";
    EXPECT_EQ(badFormats, "") << "entries whose conversions differ from their arguments";
    // Another copy of the program finds this one by this exact title.
    EXPECT_EQ(table.GetString(128), "Kestrone Ver.3.30");
    // The path tree tells its items apart by their texts: equal texts would show one path's
    // devices under another's name.
    for (int a = 10200; a <= 10204; ++a)
        for (int b = a + 1; b <= 10204; ++b)
            EXPECT_NE(table.GetString(a), table.GetString(b)) << "tree texts " << a << " and " << b;
}

namespace {

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// One term for one thing in a language, in its string file and in its manual alike.
struct TermRule {
    const char* folder;
    const char* avoided;  // a form that a reviewer found wrong or ambiguous
    const char* why;
};

const TermRule kTermRules[] = {
    {"DE", "orinstallierte", "a pre-shared key is the Pre-Shared Key (PSK), not installed at the factory"},
    {"RU", "\xd1\x91", "е is written for ё throughout"},
    {"RU", "\xd0\x81", "Е is written for Ё throughout"},
    {"JA", "\xe6\xa9\x9f\xe7\xa8\xae", "the model name is モデル名, not 機種"},
    {"FR", "Tapez", "French messages ask Entrez"},
};

}  // namespace

TEST(LanguageTerms, EachTermIsWrittenOneWayInTheStringFileAndTheManual)
{
    for (const TermRule& rule : kTermRules) {
        for (const std::string& path : {kResources + "/" + rule.folder + "/String.ini",
                                        std::string(KESTRONE_MANUAL_SOURCE_DIR) + "/" + rule.folder + ".md"}) {
            const std::string text = ReadWhole(path);
            ASSERT_FALSE(text.empty()) << path;
            EXPECT_EQ(text.find(rule.avoided), std::string::npos) << path << ": " << rule.why;
        }
    }
}

TEST_P(LanguageFile, HasItsManual)
{
    std::ifstream manual(std::string(KESTRONE_BUILT_RESOURCES_DIR) + "/" + GetParam() + "/manual.pdf",
                         std::ios::binary);
    ASSERT_TRUE(manual) << "no manual.pdf";
    char magic[5] = {};
    manual.read(magic, 5);
    EXPECT_EQ(std::string(magic, 5), "%PDF-");
}

INSTANTIATE_TEST_SUITE_P(Installed, LanguageFile, ::testing::ValuesIn(kLanguageFolders),
                         [](const auto& info) { return std::string(info.param); });
