// Control lookup by id and the captioning helper.
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "QtPrinters.h"
#include "TempFolder.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"

using namespace kestrone;

namespace {

// A window laid out like the .ui files: ids in object names, one in the property, one control
// inside a part that captions itself from another section.
struct SampleWindow {
    // Declared first because the initialisers below take its address as parent. It also owns the
    // child controls, which are deleted with it, so the plain pointers need no clean-up.
    QDialog window;
    QLabel* title = new QLabel("IDC_ST_TITLE", &window);
    QPushButton* ok = new QPushButton("IDOK", &window);
    QGroupBox* group = new QGroupBox("IDC_GROUP", &window);
    QCheckBox* inGroup = new QCheckBox("IDC_CHECK", group);
    QWidget* page = new QWidget(&window);
    QLabel* onPage = new QLabel("IDC_PAGE_LABEL", page);

    SampleWindow()
    {
        window.setWindowTitle("IDD_SAMPLE");
        title->setObjectName("ctl1102");
        ok->setObjectName("ctl1");
        group->setObjectName("groupFrame");
        // The name groupFrame carries no number, so the id has to come from the property.
        SetControlId(group, 1200);
        inGroup->setObjectName("ctl1201");
        page->setProperty(kStringSectionProperty, "IDD_PAGE");
        onPage->setObjectName("ctl1103");
    }
};

// Covers both sources of an id, then the search through the window's children. A control without
// an id gives -1, and a failed search gives null.
TEST(ControlIds, IdFromNameOrPropertyAndLookup)
{
    SampleWindow w;
    EXPECT_EQ(ControlId(w.title), 1102);
    EXPECT_EQ(ControlId(w.group), 1200) << "the property holds the id where the name says something else";
    EXPECT_EQ(ControlId(w.page), -1);
    QLabel odd;
    // Only the prefix ctl followed by digits to the end counts. The last name has digits only, but
    // 99999999999 does not fit a 32-bit int, whose maximum is 2147483647.
    for (const char* name : {"ctl", "ctl12a", "ctlx", "control12", "ctl99999999999"}) {
        odd.setObjectName(name);
        EXPECT_EQ(ControlId(&odd), -1) << name;
    }
    EXPECT_EQ(FindControl(&w.window, 1201), w.inGroup) << "found at any depth";
    EXPECT_EQ(FindControl(&w.window, 1103), w.onPage);
    EXPECT_EQ(FindControlAs<QGroupBox>(&w.window, 1200), w.group);
    // Id 1 exists but belongs to a push button, so the typed lookup gives null instead of a badly
    // cast pointer.
    EXPECT_EQ(FindControlAs<QLabel>(&w.window, 1), nullptr) << "wrong kind";
    EXPECT_EQ(FindControl(&w.window, 4711), nullptr);
    EXPECT_EQ(FindControl(nullptr, 1), nullptr);
}

// The content of a string file and the text each control must show afterwards. The empty string is
// an expected result too: it means the layout's text was cleared.
struct CaptionCase {
    const char* file;  // null: no table at all
    const char* title;
    const char* label;
    const char* ok;
    const char* group;
    const char* check;
    const char* why;
};

const CaptionCase kCaptions[] = {
    {"[IDD_SAMPLE]\n0=\"About\"\n1=\"OK\"\n1102=\"Kestrone\"\n1200=\"Frame\"\n1201=\"&Check\"\n"
     "[IDD_PAGE]\n1103=\"page text\"\n",
     "About", "Kestrone", "OK", "Frame", "&Check", "every id from the section"},
    {"[IDD_SAMPLE]\n0=\"About\"\n", "About", "", "", "", "", "missing entries give empty texts"},
    {"[idd_sample]\n0=\"About\"\n1102=\"Kestrone\"\n", "", "", "", "", "",
     "section names are case-sensitive: everything empty"},
    {nullptr, "IDD_SAMPLE", "IDC_ST_TITLE", "IDOK", "IDC_GROUP", "IDC_CHECK",
     "no main window yet: the layout's texts stay"},
};

TEST(WindowCaptions, CaptionsFromTheWindowsSection)
{
    testsupport::TempFolder folder;
    for (const CaptionCase& c : kCaptions) {
        SCOPED_TRACE(c.why);
        // A new window for each row, so every control starts with its layout text and a cleared
        // caption can be told from an untouched one.
        SampleWindow w;
        CStringTable table;
        if (c.file) {
            ASSERT_EQ(table.Load(QString::fromStdString(folder.Write("String.ini", c.file))), 0);
        }
        CaptionWindow(&w.window, c.file ? &table : nullptr, "IDD_SAMPLE");
        EXPECT_EQ(w.window.windowTitle(), c.title);
        EXPECT_EQ(w.title->text(), c.label);
        EXPECT_EQ(w.ok->text(), c.ok);
        EXPECT_EQ(w.group->title(), c.group);
        EXPECT_EQ(w.inGroup->text(), c.check);
        // The first row does have a text for 1103 in IDD_PAGE, so the label would change if
        // captioning the window went on into the page.
        EXPECT_EQ(w.onPage->text(), "IDC_PAGE_LABEL") << "a part with its own section is left to itself";
    }
}

// A table that exists but never loaded a file acts like no table, not like a loaded one with
// missing entries, which would clear the texts.
TEST(WindowCaptions, TableNotLoadedKeepsTheLayoutTexts)
{
    SampleWindow w;
    CStringTable never;
    CaptionWindow(&w.window, &never, "IDD_SAMPLE");
    EXPECT_EQ(w.title->text(), "IDC_ST_TITLE");
}

}  // namespace
