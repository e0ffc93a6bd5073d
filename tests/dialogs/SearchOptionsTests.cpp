// The IP search options dialog: opening, adding with every message and focus move, the
// 20-row limit, sorting, removing (also by Ctrl+A and Delete), OK writing the rows back and
// Cancel asking after a change. The address controls are typed into with real keys.
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <arpa/inet.h>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "ExpectedMessageBoxes.h"
#include "searchoptions/SearchOptions.h"
#include "toolkit/IPAddressCtrlEx.h"

using namespace testsupport;
using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;
using kestrone::testing::ExpectedMessageBoxes;

namespace {

// Drives the dialog with mouse clicks and key presses through one fixture and compares what it
// shows and hands back. Open builds and loads a new dialog and has to come before the other
// helpers; Add and ClickRow act on it, ShownRows reads the visible rows as text, and FrameList
// reads the returned list. A message box comes up inside the click or key press that causes it, so
// its expected text and answer are queued beforehand. Stored addresses are in network byte order,
// as inet_addr gives them, while rows are compared as dotted text.
SEARCH_ADDRESS Subnet(const char* network, const char* mask) { return {inet_addr(network), inet_addr(mask)}; }

// "network/mask" of every row, in the list's order.
using Rows = QStringList;

class SearchOptions : public ::testing::Test {
public:  // the case tables drive the dialog through these helpers
    // A new dialog on the frame's list `entries`.
    void Open(bool listSearch, QList<SEARCH_ADDRESS> entries)
    {
        // Assigning destroys the dialog of an earlier Open, so pointers fetched from it are dead.
        // The helpers below look their controls up afresh on each call and so follow the new
        // dialog.
        m_dialog = std::make_unique<CSearchOptions>(&strings.table());
        dialog().Load({listSearch, std::move(entries)});
        ShowActive(dialog());
    }
    CSearchOptions& dialog() { return *m_dialog; }
    // The list the dialog hands back (on OK the rows, else the frame's as loaded).
    const QList<SEARCH_ADDRESS>& FrameList() const { return m_dialog->Values().m_addressList; }

    QTreeWidget* List() { return Control<QTreeWidget>(&dialog(), CSearchOptions::IDC_LIST); }
    QPushButton* Button(int id) { return Control<QPushButton>(&dialog(), id); }
    CIPAddressCtrlEx* Address(int id) { return Control<CIPAddressCtrlEx>(&dialog(), id); }

    Rows ShownRows()
    {
        Rows rows;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            rows << List()->topLevelItem(i)->text(0) + "/" + List()->topLevelItem(i)->text(1);
        return rows;
    }

    // Types into an address control as a user does: click into its first field, type.
    void TypeInto(int id, const QString& keys)
    {
        // Digits left by an earlier entry would mix with the new ones, and typing has to begin in
        // the first field for the parts of the address to land in their own fields.
        Address(id)->ClearAddress();
        Click(Address(id)->Field(0));
        TypeKeys(keys);
    }
    void Add(const QString& address, const QString& mask)
    {
        TypeInto(CSearchOptions::IDC_IPADDRESS, address);
        TypeInto(CSearchOptions::IDC_SUBNET_MASK, mask);
        Click(Button(CSearchOptions::IDC_SEARCH_IP_ADD));
    }
    void ClickRow(int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget itself. The row counts from 0 in the sorted order shown.
        const QRect cell = List()->visualItemRect(List()->topLevelItem(row));
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, modifiers, cell.center());
    }

    // Declared before the dialog, which is given a pointer to its table: members are destroyed in
    // reverse order, so the dialog goes first.
    DialogStrings strings;
    std::unique_ptr<CSearchOptions> m_dialog;
};

TEST_F(SearchOptions, OpensWithTheTextsAndTheFramesListSorted)
{
    // The rows go in as 192, 10, 9 and come out as 10, 192, 9, since the character 1 sorts before
    // 9.
    Open(true,
         {Subnet("192.168.1.0", "255.255.255.0"), Subnet("10.0.0.0", "255.0.0.0"), Subnet("9.0.0.0", "255.0.0.0")});
    EXPECT_EQ(dialog().windowTitle(), "IP search");
    EXPECT_EQ(Control<QCheckBox>(&dialog(), CSearchOptions::IDC_CHECK_SEARCH)->text(), "Search the list");
    EXPECT_EQ(Button(1)->text(), "OK");
    EXPECT_EQ(List()->headerItem()->text(0), "Network");
    EXPECT_EQ(List()->headerItem()->text(1), "Mask");
    EXPECT_EQ(Address(CSearchOptions::IDC_IPADDRESS)->Field(0)->accessibleName(), "Address 1");
    EXPECT_EQ(ShownRows(), (Rows{"10.0.0.0/255.0.0.0", "192.168.1.0/255.255.255.0", "9.0.0.0/255.0.0.0"}))
        << "ascending by the text of the network column";
    EXPECT_TRUE(Control<QCheckBox>(&dialog(), CSearchOptions::IDC_CHECK_SEARCH)->isChecked());
    EXPECT_FALSE(Button(CSearchOptions::IDC_SEARCH_IP_REMOVE)->isEnabled()) << "no row selected";

    QTest::mouseClick(List()->header()->viewport(), Qt::LeftButton, {},
                      QPoint(List()->header()->sectionViewportPosition(1) + 5, 5));
    EXPECT_EQ(ShownRows().first(), "10.0.0.0/255.0.0.0") << "a header click does not sort";
}

TEST_F(SearchOptions, TabVisitsTheControlsInTheirOrder)
{
    Open(true, {Subnet("10.0.0.0", "255.0.0.0")});
    // Starting on the check box, seven Tab presses pass six other stops and land on 1077 again,
    // which shows that the cycle closes.
    Control<QCheckBox>(&dialog(), CSearchOptions::IDC_CHECK_SEARCH)->setFocus();
    std::vector<int> visited;
    for (int i = 0; i < 7; ++i) {
        PressKey(Qt::Key_Tab);
        visited.push_back(FocusedControlId());
    }
    // Remove is disabled without a selected row; each address control is one stop.
    EXPECT_EQ(visited, (std::vector<int>{1002, 1003, 1061, 1004, 1, 2, 1077}));
}

struct AddCase {
    Rows before;
    const char* address;
    const char* mask;
    // The boxes in order: text, icon, buttons and the answer given.
    std::vector<std::tuple<const char*, MessageIcon, MessageButtons, MessageAnswer>> boxes;
    Rows after;
    int focus;  // control id that has the focus afterwards
    const char* why;
};

TEST_F(SearchOptions, AddTellsWhatIsWrongAndWhereToCorrectIt)
{
    constexpr auto Ex = MessageIcon::Exclamation;
    constexpr auto Ok = MessageButtons::Ok;
    constexpr int address = CSearchOptions::IDC_IPADDRESS, mask = CSearchOptions::IDC_SUBNET_MASK;
    const AddCase cases[] = {
        {{},
         "10.0.0.5",
         "255.0.0.0",
         {{"10.0.0.5 is a host of 10.0.0.0\nadd the network?", MessageIcon::Information, MessageButtons::OkCancel,
           MessageAnswer::Ok}},
         {"10.0.0.0/255.0.0.0"},
         address,
         "a host address is offered as its network"},
        {{},
         "10.0.0.5",
         "255.0.0.0",
         {{"10.0.0.5 is a host of 10.0.0.0\nadd the network?", MessageIcon::Information, MessageButtons::OkCancel,
           MessageAnswer::Cancel}},
         {},
         address,
         "Cancel adds nothing"},
        {{}, "10.0.0.0", "255.0.0.0", {}, {"10.0.0.0/255.0.0.0"}, address, "a network is added without a question"},
        {{"10.0.0.0/255.0.0.0"},
         "10.0.0.0",
         "255.255.0.0",
         {{"listed", Ex, Ok, MessageAnswer::Ok}},
         {"10.0.0.0/255.0.0.0"},
         address,
         "a listed network with another mask is a duplicate"},
        {{"10.0.0.0/255.0.0.0"},
         "10.1.2.3",
         "255.0.0.0",
         {{"10.1.2.3 is a host of 10.0.0.0\nlisted", Ex, Ok, MessageAnswer::Ok}},
         {"10.0.0.0/255.0.0.0"},
         address,
         "a host of a listed network"},
        {{},
         "0.0.0.7",
         "255.0.0.0",
         {{"0.0.0.0 is no network\nnot valid", Ex, Ok, MessageAnswer::Ok}},
         {},
         address,
         "network 0.0.0.0"},
        {{},
         "10.0.0.5",
         "0.0.0.0",
         {{"0.0.0.0 is no network\nnot valid", Ex, Ok, MessageAnswer::Ok}},
         {},
         address,
         "mask 0.0.0.0 gives network 0.0.0.0"},
        {{},
         "10.0.0.5",
         "255.255.255.255",
         {{"not valid", Ex, Ok, MessageAnswer::Ok}},
         {},
         mask,
         "mask 255.255.255.255"},
        {{}, "10.0.0.5", "255.255", {{"not valid", Ex, Ok, MessageAnswer::Ok}}, {}, mask, "an incomplete mask"},
        {{}, "0.0.0.0", "255.0.0.0", {{"not valid", Ex, Ok, MessageAnswer::Ok}}, {}, address, "address 0.0.0.0"},
        {{},
         "255.255.255.255",
         "255.0.0.0",
         {{"not valid", Ex, Ok, MessageAnswer::Ok}},
         {},
         address,
         "the limited broadcast"},
        {{}, "10.0.0", "255.0.0.0", {{"not valid", Ex, Ok, MessageAnswer::Ok}}, {}, address, "an incomplete address"},
        {{}, "300.0.0.1", "255.0.0.0", {{"not valid", Ex, Ok, MessageAnswer::Ok}}, {}, address, "a field above 255"},
    };
    Open(true, {});
    for (const AddCase& c : cases) {
        // One dialog serves all the cases, so the rows of the previous one have to go. The new
        // rows are put in without Add, which means the duplicate cases pass only if the dialog
        // checks against the rows in the widget.
        List()->clear();
        for (const QString& row : c.before)
            List()->addTopLevelItem(new QTreeWidgetItem(row.split('/')));
        {
            // The expectations live for one case and stand in the order in which the boxes must
            // come.
            ExpectedMessageBoxes boxes;
            for (const auto& [text, icon, buttons, answer] : c.boxes)
                boxes.Expect(text, icon, buttons, answer);
            Add(c.address, c.mask);
            EXPECT_TRUE(boxes.AllShown()) << c.why;
        }
        EXPECT_EQ(ShownRows(), c.after) << c.why;
        EXPECT_EQ(FocusedControlId(), c.focus) << c.why;
    }
}

TEST_F(SearchOptions, AddedRowsTakeTheirSortedPlace)
{
    Open(true, {});
    for (const char* network : {"192.168.0.0", "10.0.0.0", "9.0.0.0", "172.16.0.0", "100.0.0.0"})
        Add(network, "255.255.0.0");
    EXPECT_EQ(ShownRows(), (Rows{"10.0.0.0/255.255.0.0", "100.0.0.0/255.255.0.0", "172.16.0.0/255.255.0.0",
                                 "192.168.0.0/255.255.0.0", "9.0.0.0/255.255.0.0"}))
        << "by text, not by number";
}

TEST_F(SearchOptions, TheTwentiethRowDisablesAdd)
{
    QList<SEARCH_ADDRESS> nineteen;
    for (int i = 1; i <= 19; ++i)
        nineteen << SEARCH_ADDRESS{htonl(0x0A000000u | uint32_t(i) << 16), inet_addr("255.255.0.0")};
    Open(true, nineteen);
    QPushButton* add = Button(CSearchOptions::IDC_SEARCH_IP_ADD);
    EXPECT_TRUE(add->isEnabled());
    // Not among the nineteen and already a network under its mask, so it is added without a
    // message box and the count reaches the limit.
    Add("10.20.0.0", "255.255.0.0");
    EXPECT_EQ(List()->topLevelItemCount(), 20);
    EXPECT_FALSE(add->isEnabled());

    ClickRow(3);
    Click(Button(CSearchOptions::IDC_SEARCH_IP_REMOVE));
    EXPECT_EQ(List()->topLevelItemCount(), 19);
    EXPECT_TRUE(add->isEnabled()) << "removing one makes room again";
    EXPECT_EQ(FocusedControlId(), 1) << "Remove hands the focus to OK";
}

TEST_F(SearchOptions, AtMostTwentyRowsOpenAndReturn)
{
    QList<SEARCH_ADDRESS> many;
    // Five rows more than the dialog takes. The extra ones are left out on loading, and since OK
    // writes the rows back, the returned list is down to 20 as well.
    for (int i = 1; i <= 25; ++i)
        many << SEARCH_ADDRESS{htonl(0x0A000000u | uint32_t(i) << 16), inet_addr("255.255.0.0")};
    Open(true, many);
    EXPECT_EQ(List()->topLevelItemCount(), 20);
    EXPECT_FALSE(Button(CSearchOptions::IDC_SEARCH_IP_ADD)->isEnabled());
    Click(Button(1));
    EXPECT_EQ(FrameList().size(), 20);
}

TEST_F(SearchOptions, RemoveTakesEverySelectedRowAndCtrlADeleteEmptiesTheList)
{
    Open(true,
         {Subnet("10.0.0.0", "255.0.0.0"), Subnet("172.16.0.0", "255.240.0.0"), Subnet("192.168.0.0", "255.255.0.0")});
    ClickRow(0);
    ClickRow(2, Qt::ControlModifier);
    EXPECT_TRUE(Button(CSearchOptions::IDC_SEARCH_IP_REMOVE)->isEnabled());
    Click(Button(CSearchOptions::IDC_SEARCH_IP_REMOVE));
    EXPECT_EQ(ShownRows(), (Rows{"172.16.0.0/255.240.0.0"}));
    EXPECT_FALSE(Button(CSearchOptions::IDC_SEARCH_IP_REMOVE)->isEnabled());

    Add("10.0.0.0", "255.0.0.0");
    // The click puts the keyboard focus in the list. After Add it is in the address control, and
    // Ctrl+A and Delete would not reach the rows.
    ClickRow(0);
    PressKey(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(List()->selectedItems().size(), 2);
    PressKey(Qt::Key_Delete);
    EXPECT_EQ(List()->topLevelItemCount(), 0);
    EXPECT_EQ(FocusedControlId(), 1);
}

TEST_F(SearchOptions, OkWritesTheRowsBackEvenWithTheListSearchOff)
{
    Open(false, {Subnet("192.168.1.0", "255.255.255.0"), Subnet("10.0.0.0", "255.0.0.0")});
    for (int id : {CSearchOptions::IDC_IPADDRESS, CSearchOptions::IDC_SUBNET_MASK, CSearchOptions::IDC_LIST,
                   CSearchOptions::IDC_SEARCH_IP_ADD, CSearchOptions::IDC_SEARCH_IP_REMOVE})
        EXPECT_FALSE(kestrone::FindControl(&dialog(), id)->isEnabled()) << id;
    Click(Button(1));
    EXPECT_EQ(dialog().result(), QDialog::Accepted);
    EXPECT_FALSE(dialog().Changed());
    EXPECT_FALSE(dialog().Values().m_bListSearch);
    EXPECT_EQ(FrameList(),
              (QList<SEARCH_ADDRESS>{Subnet("10.0.0.0", "255.0.0.0"), Subnet("192.168.1.0", "255.255.255.0")}))
        << "rewritten in the rows' order";
}

struct ChangeCase {
    bool listSearch;
    // A plain function pointer takes lambdas without captures, so an edit reaches the dialog
    // through the fixture it is passed.
    void (*edit)(SearchOptions&);
    bool changed;
    bool listSearchAfter;
    const char* why;
};

TEST_F(SearchOptions, OkReportsWhetherTheConfirmedValuesDiffer)
{
    // Changed compares the end state with the loaded one and does not count edits: adding a row
    // and removing it gives false, while the same network under another mask gives true.
    const ChangeCase cases[] = {
        {true, [](SearchOptions&) {}, false, true, "nothing done"},
        {true, [](SearchOptions& t) { Click(Control<QCheckBox>(&t.dialog(), 1077)); }, true, false, "switched off"},
        {false, [](SearchOptions& t) { Click(Control<QCheckBox>(&t.dialog(), 1077)); }, true, true, "switched on"},
        {true, [](SearchOptions& t) { t.Add("172.16.0.0", "255.240.0.0"); }, true, true, "a row added"},
        {true,
         [](SearchOptions& t) {
             t.Add("172.16.0.0", "255.240.0.0");
             // Sorted by text the rows are 10, 172, 192, so the row just added is row 1.
             t.ClickRow(1);
             Click(t.Button(CSearchOptions::IDC_SEARCH_IP_REMOVE));
         },
         false, true, "a row added and removed again"},
        {true,
         [](SearchOptions& t) {
             t.ClickRow(0);
             PressKey(Qt::Key_Delete);
             t.Add("10.0.0.0", "255.0.0.0");
         },
         false, true, "a row removed and added again"},
        {true,
         [](SearchOptions& t) {
             // The old row goes first, because the network would otherwise be refused as listed,
             // whatever its mask.
             t.ClickRow(0);
             PressKey(Qt::Key_Delete);
             t.Add("10.0.0.0", "255.255.0.0");
         },
         true, true, "a mask changed"},
    };
    for (const ChangeCase& c : cases) {
        Open(c.listSearch, {Subnet("10.0.0.0", "255.0.0.0"), Subnet("192.168.0.0", "255.255.0.0")});
        c.edit(*this);
        Click(Button(1));
        EXPECT_EQ(dialog().result(), QDialog::Accepted) << c.why;
        EXPECT_EQ(dialog().Changed(), c.changed) << c.why;
        EXPECT_EQ(dialog().Values().m_bListSearch, c.listSearchAfter) << c.why;
    }
}

TEST_F(SearchOptions, CancelAsksOnlyAfterAChangeAndNoKeepsTheDialogOpen)
{
    const QList<SEARCH_ADDRESS> before{Subnet("10.0.0.0", "255.0.0.0")};
    Open(true, before);
    Click(Button(2));
    EXPECT_FALSE(dialog().isVisible()) << "unchanged: closed at once";
    EXPECT_EQ(dialog().result(), QDialog::Rejected);

    Open(true, before);
    Add("192.168.0.0", "255.255.0.0");
    ExpectedMessageBoxes boxes;
    // The answers are queued one at a time: the box that Escape brings up is expected only after
    // the first has been shown and answered.
    boxes.Expect("discard?", MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No);
    Click(Button(2));
    EXPECT_TRUE(dialog().isVisible()) << "No keeps the dialog open";
    boxes.Expect("discard?", MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
    PressKey(Qt::Key_Escape);
    EXPECT_FALSE(dialog().isVisible()) << "Escape asks the same; Yes closes";
    EXPECT_EQ(dialog().result(), QDialog::Rejected);
    EXPECT_EQ(FrameList(), before) << "the frame's list is untouched";
}

}  // namespace
