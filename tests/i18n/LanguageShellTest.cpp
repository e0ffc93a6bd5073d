/*
 * Brings the program up in one language through its menu, then reads that language's strings
 * separately for comparison.
 */
#include "LanguageShellTest.h"

#include "WindowDriving.h"
#include "searchoptions/SearchDialogs.h"

namespace kestrone::testing {

bool LanguageShellTest::StartIn(const LanguageInfo& language)
{
    if (!Start())
        return false;
    // The hook holds this pointer, so the dialog reads the frame's table when it opens, after the
    // switches below.
    const CStringTable* frameTable = &Frame().GetStringTable();
    Frame().Dialogs().timeout = [frameTable](QWidget* parent, int& timeout) {
        return searchdialogs::EditTimeout(parent, frameTable, timeout);
    };
    if (language.index == kLanguageEnglish && !ChooseLanguage(Frame(), LanguageByIndex(1).menuCommand))
        return false;
    if (!ChooseLanguage(Frame(), language.menuCommand))
        return false;
    m_table = LoadLanguage(m_program.ResourcesPath(), language.folder);
    // EXPECT only records the mismatch; the returned false lets the caller's ASSERT_TRUE end the
    // test.
    EXPECT_EQ(Frame().LanguageIndex(), language.index) << "the language menu switched";
    return Frame().LanguageIndex() == language.index;
}

std::string LanguageFolderName(const ::testing::TestParamInfo<LanguageInfo>& info) { return info.param.folder; }

}  // namespace kestrone::testing
