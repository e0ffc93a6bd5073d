// A window test over the eleven languages: the program started in English (the test's locale)
// and switched to the test's language from the language menu, with that language's string
// file at hand for the expected texts.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ShellFixture.h"
#include "app/LanguageTable.h"
#include "toolkit/StringTable.h"

namespace kestrone::testing {

class LanguageShellTest : public ShellTest, public ::testing::WithParamInterface<LanguageInfo> {
protected:
    // Starts the program and chooses the language from View > Language; English is chosen
    // after Japanese, so that every language is a real switch. The search option dialogs are
    // hooked to the Tools commands as the program does it.
    bool StartIn(const LanguageInfo& language);

    CStringTable m_table;  // the language's string file
};

// "DE", "JA", ... as the parameter's name in test names.
std::string LanguageFolderName(const ::testing::TestParamInfo<LanguageInfo>& info);

}  // namespace kestrone::testing

namespace kestrone {
// Failure messages name the language by its folder.
inline void PrintTo(const LanguageInfo& language, std::ostream* out) { *out << language.folder; }
}  // namespace kestrone

#define KESTRONE_FOR_EACH_LANGUAGE(Suite)                                                                              \
    INSTANTIATE_TEST_SUITE_P(Languages, Suite,                                                                         \
                             ::testing::ValuesIn(::kestrone::Languages().begin(), ::kestrone::Languages().end()),      \
                             ::kestrone::testing::LanguageFolderName)
