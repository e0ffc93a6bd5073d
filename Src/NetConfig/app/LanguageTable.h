// The eleven interface languages by their index (1 Japanese ... 11 Russian): the language
// folder under "Resources", the language identifier that selects each at start-up, the
// command of its item in the language menu, the name of Qt's own translation for it, and the
// program's own catalogue that corrects Qt's where Qt has only a neighbouring variety.
#pragma once

#include <array>
#include <span>

namespace kestrone {

struct LanguageInfo {
    int index;               // 1-11
    const char* folder;      // "JA", "EN", ...
    int selectingLangId;     // the whole language identifier that selects it at start-up; 0 for English
    int menuCommand;         // 32791-32801
    const char* qtLanguage;  // suffix of Qt's qtbase_<suffix>.qm
    const char* qtOverride;  // suffix of the program's qtbase_<suffix>.qm installed over Qt's, or nullptr
};

inline constexpr int kLanguageEnglish = 2;
inline constexpr int kFirstLanguageCommand = 32791;
inline constexpr int kLastLanguageCommand = 32801;

// All eleven, by index.
std::span<const LanguageInfo> Languages();

// The record of a language index; English's for an index outside 1-11.
const LanguageInfo& LanguageByIndex(int index);

// The language a start-up language identifier selects: the one whose identifier equals it
// exactly (primary and sub-language), else English.
int LanguageIndexForLangId(int langId);

// The language of a language-menu command, or 0 when the id is no language item.
int LanguageIndexForCommand(int command);

// The language folders in the order the installation check visits them.
std::span<const char* const> InstallationCheckFolders();

}  // namespace kestrone
