#include "app/LanguageTable.h"

namespace kestrone {
namespace {

// Qt ships no translation for the Portuguese of Portugal: the Brazilian one is loaded, and the
// program's own European Portuguese catalogue over it for the Qt texts the program shows.
constexpr std::array<LanguageInfo, 11> kLanguages{{
    {1, "JA", 1041, 32791, "ja", nullptr},
    {2, "EN", 0, 32792, "en", nullptr},
    {3, "SC", 2052, 32800, "zh_CN", nullptr},
    {4, "TC", 1028, 32801, "zh_TW", nullptr},
    {5, "DE", 1031, 32795, "de", nullptr},
    {6, "FR", 1036, 32793, "fr", nullptr},
    {7, "IT", 1040, 32794, "it", nullptr},
    {8, "ES", 3082, 32796, "es", nullptr},
    {9, "NL", 1043, 32798, "nl", nullptr},
    {10, "PT", 2070, 32797, "pt_BR", "pt_PT"},
    {11, "RU", 1049, 32799, "ru", nullptr},
}};

constexpr std::array<const char*, 11> kInstallationOrder{"JA", "EN", "SC", "TC", "DE", "ES",
                                                         "FR", "IT", "NL", "PT", "RU"};

}  // namespace

std::span<const LanguageInfo> Languages() { return kLanguages; }

const LanguageInfo& LanguageByIndex(int index)
{
    if (index < 1 || index > int(kLanguages.size()))
        index = kLanguageEnglish;
    return kLanguages[size_t(index - 1)];
}

int LanguageIndexForLangId(int langId)
{
    for (const LanguageInfo& language : kLanguages)
        if (language.selectingLangId != 0 && language.selectingLangId == langId)
            return language.index;
    return kLanguageEnglish;
}

int LanguageIndexForCommand(int command)
{
    for (const LanguageInfo& language : kLanguages)
        if (language.menuCommand == command)
            return language.index;
    return 0;
}

std::span<const char* const> InstallationCheckFolders() { return kInstallationOrder; }

}  // namespace kestrone
