// The start-up language: locale names to language identifiers, the variable that decides, and
// the identifiers that select each of the eleven languages.
#include <gtest/gtest.h>

#include "app/LanguageTable.h"
#include "app/LocaleLanguageId.h"

using namespace kestrone;

namespace {

// Ties a locale name to the Windows language identifier in decimal and to the program's own
// language index, 1 to 11. The text in why labels a failure.
struct LocaleCase {
    const char* locale;
    int langId;
    int language;
    const char* why;
};

// The whole identifier selects the language, not just its primary part: 1031 is 0x0407 and 3079 is
// 0x0C07, both German, yet only the first gives index 5.
const LocaleCase kLocales[] = {
    {"ja_JP.UTF-8", 1041, 1, "Japanese"},
    {"ja_JP.eucJP", 1041, 1, "another character set"},
    {"de_DE@euro", 1031, 5, "a modifier"},
    {"de_AT.UTF-8", 3079, 2, "German of Austria selects English"},
    {"de_CH.UTF-8", 2055, 2, "German of Switzerland too"},
    {"de", 1031, 5, "a language without territory: its main country"},
    {"es_ES.UTF-8", 3082, 8, "Spanish of Spain"},
    {"es_MX.UTF-8", 2058, 2, "Spanish of Mexico selects English"},
    {"pt_PT.UTF-8", 2070, 10, "Portuguese of Portugal"},
    {"pt_BR.UTF-8", 1046, 2, "Portuguese of Brazil selects English"},
    {"zh_CN.UTF-8", 2052, 3, "Simplified Chinese"},
    {"zh_TW.UTF-8", 1028, 4, "Traditional Chinese"},
    {"zh_HK.UTF-8", 3076, 2, "Chinese of Hong Kong selects English"},
    {"fr_FR.UTF-8", 1036, 6, "French"},
    {"it_IT.UTF-8", 1040, 7, "Italian"},
    {"nl_NL.UTF-8", 1043, 9, "Dutch"},
    {"ru_RU.UTF-8", 1049, 11, "Russian"},
    {"en_GB.UTF-8", 2057, 2, "British English"},
    {"C", 1033, 2, "the C locale"},
    {"POSIX", 1033, 2, "the POSIX locale"},
    {"", 1033, 2, "nothing set"},
    {"xx_YY", 1033, 2, "an unknown locale"},
    {"de_", 1033, 2, "a broken name is unknown, not German"},
};

TEST(StartupLanguage, LocaleGivesTheIdentifierAndTheIdentifierTheLanguage)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LanguageIdFromLocale(c.locale), c.langId) << c.locale;
        // The result of the first function is passed on, not c.langId, so the two are tested as
        // the chain they form.
        EXPECT_EQ(LanguageIndexForLangId(LanguageIdFromLocale(c.locale)), c.language) << c.locale;
    }
}

// The arguments stand in order of precedence, and null and empty both pass the choice on. With
// none set the result is empty, which the table above maps to 1033, English.
TEST(StartupLanguage, FirstSetVariableDecides)
{
    EXPECT_EQ(MessagesLocale("ru_RU", "de_DE", "ja_JP"), "ru_RU");
    EXPECT_EQ(MessagesLocale("", "de_DE", "ja_JP"), "de_DE") << "an empty variable counts as unset";
    EXPECT_EQ(MessagesLocale(nullptr, nullptr, "ja_JP"), "ja_JP");
    EXPECT_EQ(MessagesLocale(nullptr, nullptr, nullptr), "");
}

TEST(StartupLanguage, MenuCommandsAndFoldersOfTheElevenLanguages)
{
    // The position is the language index, so entry 0 is only a filler. The commands don't rise
    // with the index (3 has 32800, 6 has 32793), so neither can be computed from the other by an
    // offset.
    const int commands[12] = {0, 32791, 32792, 32800, 32801, 32795, 32793, 32794, 32796, 32798, 32797, 32799};
    for (int index = 1; index <= 11; ++index) {
        EXPECT_EQ(LanguageByIndex(index).menuCommand, commands[index]);
        EXPECT_EQ(LanguageIndexForCommand(commands[index]), index);
    }
    EXPECT_EQ(LanguageByIndex(0).index, 2) << "outside 1-11: English";
    EXPECT_EQ(LanguageByIndex(12).menuCommand, 32792);
    // Unlike the lookups that fall back to English, this one answers 0 for a command that is no
    // language. A caller has to test for 0 itself, because LanguageByIndex(0) would turn it into
    // English.
    EXPECT_EQ(LanguageIndexForCommand(32802), 0);
    // 1034 is 0x040A and 3082 is 0x0C0A: the same primary language, but only the second selects
    // Spanish.
    EXPECT_EQ(LanguageIndexForLangId(1034), 2) << "traditional-sort Spanish is not 3082";
}

}  // namespace
