/*
 * Builds the main window, fills it with the texts of the current language, and turns menu, tool
 * bar and key input into actions. Create shapes the window and OnCreate makes the parts in a fixed
 * order, since later parts read the settings, string table and widgets of earlier ones. User
 * commands pass through OnCommand, which applies the same enabling rule that greys the menu items.
 * Worker results and status tips arrive in event, the two timers in timerEvent. Closing runs
 * DestroyWindow, which stops timers and searches, while the settings are written in the
 * destructor.
 */
#include "app/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFutureWatcher>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLoggingCategory>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cstring>

#include "app/AboutDlg.h"
#include "app/Banner.h"
#include "app/CommandIds.h"
#include "app/ExportDevices.h"
#include "app/InterfaceFont.h"
#include "app/LanguageTable.h"
#include "app/LeftView.h"
#include "app/MyToolBar.h"
#include "app/NetConfigApp.h"
#include "app/NetConfigView.h"
#include "app/PathNames.h"
#include "app/QtTranslations.h"
#include "app/UpdateDeviceListEvent.h"
#include "app/UtilSplitterWidth.h"
#include "diagnose/HostFirewall.h"
#include "discovery/PortSearch.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "ports/CPortSupport.h"
#include "toolkit/BusyInputBlock.h"
#include "toolkit/ComPortTexts.h"
#include "toolkit/ControlIds.h"
#include "toolkit/ElidedLabel.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringEntries.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"

using namespace kestrone;

// What happens when another copy or a sibling tool shows up; off unless asked for
// (QT_LOGGING_RULES="kestrone.instance.info=true").
Q_LOGGING_CATEGORY(lcInstance, "kestrone.instance", QtWarningMsg)

namespace {

// "String Table" entries the frame shows.
constexpr int kTitleEntry = 128;
constexpr int kConflictTitleEntry = entries::kConflictTitle;
// The column number is added to this entry, so the header texts must stay consecutive and in
// column order.
constexpr int kFirstHeaderEntry = entries::kListHeaderAddress;
constexpr int kListNameEntry = 10105, kTreeNameEntry = 10205;  // what a screen reader calls them
constexpr int kWebPageFailedEntry = 20017;
constexpr int kAlreadyRunningEntry = entries::kAlreadyRunning;
constexpr int kOpenWebPageEntry = 20039;
constexpr int kFirewallEntry = 20040;
constexpr int kManualNotOpenedEntry = 20060;
constexpr int kSettingsNotSavedEntry = 20061;
constexpr int kReadyEntry = entries::kReady;

// Icons of the shared icon list, by index: 0 root, 1-4 the paths, 5 a device row.
constexpr const char* kIconPictures[] = {":/res/134.svg", ":/res/137.svg", ":/res/166.svg",
                                         ":/res/168.svg", ":/res/171.svg", ":/res/185.svg"};

// Ids whose status-bar prompt is the "String Table" entry of the same number.
constexpr int kPromptIds[] = {32771, 32772, 32774, 32778, 32786, 32787, 32789, 32803, 32804,
                              57664, 57665, 57345, 61184, 61185, 61186, 61187, 61190, 61202};

// The bit of a path in m_nSearchPaths: path 0 gives 1, path 3 gives 8.
constexpr unsigned kPathMask(int path) { return 1u << path; }

}  // namespace

// m_stringTable is declared before m_registration in the class, so it is built before the
// registration receives it and destroyed after it. Keep that order when moving members.
CMainFrame::CMainFrame(CNetConfigApp& app, QWidget* parent)
    : QMainWindow(parent), m_app(app), m_settings(app.LanguageIndex(), app.ExecutablePath()),
      m_registration(m_stringTable, this, g_printerList)
{
    // Sockets need no start-up on Linux; the library is ready once the program runs.
    setObjectName(QStringLiteral("IDR_MAINFRAME"));
}

// The order matters: the port worker ends first, then the window is taken down, which puts its
// shape into the settings, and then the settings are written.
CMainFrame::~CMainFrame()
{
    // Destroying a std::thread that is still joinable ends the program, so the worker has to be
    // joined before the members go.
    StopPortExamination();
    // A window that was closed normally has been through DestroyWindow already. This covers a
    // frame deleted without a close, for example after Create failed.
    if (!m_bDestroyed)
        DestroyWindow();
    // The network library needs no clean-up on Linux. Then the settings, once per run, and
    // only after every search is gone the registration.
    SaveSettings();
    m_registration.Unregister();
}

// ---- creation -------------------------------------------------------------------------------

bool CMainFrame::Create()
{
    // The window's shape: normal size 640 x 480 (the screen's size where that is smaller), and
    // never smaller than that.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the normal size stands in for the screen's, so the minimum becomes
    // 640 x 480.
    const QSize screenSize = screen ? screen->geometry().size() : QSize(kNormalWidth, kNormalHeight);
    // Each side is limited on its own: a screen of 600 x 1024 gives a minimum of 600 x 480.
    setMinimumSize(std::min(kNormalWidth, screenSize.width()), std::min(kNormalHeight, screenSize.height()));
    // A starting size only; ApplyWindowShape sets the final one at the end of OnCreate, when the
    // texts are known.
    resize(minimumSize());
    return OnCreate();
}

// Makes the parts in the order of their dependencies: language, string table, settings, views,
// status bar, tool bar, banner, then texts and size. A failure of OnCreateClient is the one case
// that returns false.
bool CMainFrame::OnCreate()
{
    // The language comes first because it picks the string file, and the string table comes before
    // LoadSettings because the serial port names are taken from it.
    LoadLanguageSetting();
    LoadStringTable();
    m_registration.Register();
    LoadSettings();

    // The first path in path order whose bit is set becomes the shown one; with no bit set it
    // stays 0.
    int shownPath = 0;
    for (int path = PATH_WIRED_LAN; path <= PATH_SERIAL; ++path)
        if (m_settings.m_nSearchPaths & kPathMask(path)) {
            shownPath = path;
            break;
        }
    // Set before the tree is built, because RebuildPathTree reads it to choose the item to select.
    g_printerList.m_nSelPathType = shownPath;

    // Has to precede the bars: they are inserted into the central widget's column layout, which is
    // made here.
    if (!OnCreateClient())
        return false;
    // The panes must exist before the bars are connected and before RebuildPathTree runs, since
    // both paths write to m_statusPanes without a null check.
    CreateStatusBar();

    auto* toolBar = new CMyToolBar(centralWidget());
    if (toolBar->Create(&m_stringTable)) {
        m_pToolBar = toolBar;
        // Index 0 puts the tool bar above the splitter. The banner is inserted at 0 afterwards and
        // so lands above the tool bar, giving banner, tool bar, splitter from top to bottom.
        static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, m_pToolBar);
        connect(m_pToolBar, &CMyToolBar::commandTriggered, this, &CMainFrame::OnCommand);
        connect(m_pToolBar, &CMyToolBar::messageStringRequested, this, &CMainFrame::SetMessageString);
    } else {
        // m_pToolBar stays null in this case, so code that uses the tool bar has to test it first.
        delete toolBar;  // the window works without its tool bar
    }

    m_pBanner = new CBanner(centralWidget());
    m_pBanner->setObjectName(QStringLiteral("ctl172"));
    m_pBanner->Create();
    static_cast<QVBoxLayout*>(centralWidget()->layout())->insertWidget(0, m_pBanner);
    connect(m_pBanner, &CDialogBarEx::messageStringRequested, this, &CMainFrame::SetMessageString);
    // From here on the idle prompt may ask the tool bar which button is under the mouse.
    m_bBarsCreated = true;

    CreateAccelerators();
    RebuildPathTree();

    // Lay the window out once so that the list has its real width for the columns.
    layout()->activate();
    centralWidget()->layout()->activate();
    m_pSplitter->RecalcLayout();
    SetColumnWidths(m_pListView->ClientWidth());

    CheckFirewall();
    // Builds the menu and sets the texts. It has to come before ApplyWindowShape, which may size
    // the window by those texts.
    ApplyLanguage();
    ApplyWindowShape();
    ReportUnsavableSettings();

    // Queued, so the first search starts from the event loop after Create has returned, not in the
    // middle of building the window.
    QMetaObject::invokeMethod(
        this, [this] { OnCommand(ID_REFRESH); }, Qt::QueuedConnection);
    // startTimer returns 0 when it fails. The value 0 means "not running" in timerEvent and
    // DestroyWindow.
    m_nConflictTimer = startTimer(kConflictTimerMs);
    return true;
}

// Makes the central widget with its column layout and puts the splitter with the two views into
// it. The raw pointers kept here are not owners: Qt's parent chain deletes the widgets.
bool CMainFrame::OnCreateClient()
{
    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_pSplitter = new CUtilSplitterWidth(client);
    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    m_pLeftView = new CLeftView(m_pSplitter);
    m_pListView = new CNetConfigView(m_pSplitter);
    m_pSplitter->SetPanes(m_pLeftView, m_pListView);
    // The stretch factor of 1 gives the splitter the height that the bars above it leave over.
    column->addWidget(m_pSplitter, 1);
    setCentralWidget(client);

    // The icons must be loaded before RebuildPathTree, which takes them from the list by index.
    BuildImageList();
    m_document.OnNewDocument();
    m_pLeftView->SetMainWindow(this, &m_stringTable);
    m_pListView->SetDocument(&m_document);
    // Opening the settings sheet and the web page depend on a selected row, so each change of
    // selection updates the enabled states.
    connect(m_pListView, &CNetConfigView::selectionChangedTo, this, [this] { UpdateCommandUI(); });
    // The hook is looked up when the signal comes, not when it is connected, so it may be set
    // after Create. An empty hook does nothing.
    connect(m_pListView, &CNetConfigView::settingsSheetRequested, this, [this](int storeIndex) {
        if (m_dialogs.settingsSheet)
            m_dialogs.settingsSheet(this, storeIndex);
    });
    return true;
}

void CMainFrame::BuildImageList()
{
    m_imageList.clear();
    for (const char* picture : kIconPictures)
        m_imageList.append(QIcon(QString::fromLatin1(picture)));
}

// Pane 0 takes the free width and shows prompts; panes 1 and 2 sit at the right with fixed widths
// for the shown path and the search state.
void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    const int ids[kStatusPaneCount] = {0, 40004, 40000};
    for (int pane = 0; pane < kStatusPaneCount; ++pane) {
        auto* label = new CElidedLabel(bar);
        label->setObjectName(QStringLiteral("statusPane%1").arg(pane));
        // Plain text keeps characters such as "<" in a string from being read as markup.
        label->setTextFormat(Qt::PlainText);
        SetControlId(label, ids[pane]);
        if (pane == 0) {
            // A long prompt is cut at the pane's edge instead of widening the window.
            label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            bar->addWidget(label, 1);
        } else {
            // Starting widths; FitStatusPanes adjusts them to the texts of the language later.
            label->setFixedWidth(pane == 1 ? kPathPaneWidth : kSearchPaneWidth);
            bar->addPermanentWidget(label);
        }
        m_statusPanes[pane] = label;
    }
}

// The shortcuts belong to the window, so Tab moves between the tree and the list instead of
// following Qt's usual focus chain through the other widgets.
void CMainFrame::CreateAccelerators()
{
    auto* refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(refresh, &QShortcut::activated, this, [this] { OnCommand(ID_REFRESH); });
    auto* next = new QShortcut(QKeySequence(Qt::Key_Tab), this);
    connect(next, &QShortcut::activated, this, [this] { MoveFocusToPane(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_Backtab), this);
    connect(previous, &QShortcut::activated, this, [this] { MoveFocusToPane(false); });
    // Shift+Tab can reach Qt as Backtab with or without the Shift modifier, so both forms are
    // bound.
    auto* previousPlain = new QShortcut(QKeySequence(Qt::Key_Backtab), this);
    connect(previousPlain, &QShortcut::activated, this, [this] { MoveFocusToPane(false); });
}

// Moves the focus to the other of the two panes, wrapping round at both ends.
void CMainFrame::MoveFocusToPane(bool next)
{
    QWidget* panes[] = {m_pLeftView, m_pListView};
    int current = -1;
    for (int i = 0; i < 2; ++i)
        if (panes[i]->hasFocus())
            current = i;
    // With no pane focused, Tab goes to the tree and Shift+Tab to the list. Otherwise the index
    // wraps: from the list forward (1 + 1 + 2) % 2 = 0, from the tree back (0 - 1 + 2) % 2 = 1.
    // The added 2 keeps the left side from going negative, where % would give -1.
    const int target = current < 0 ? (next ? 0 : 1) : (current + (next ? 1 : -1) + 2) % 2;
    panes[target]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void CMainFrame::ShowNormal()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // size() leaves out the window manager's border. A 640 x 480 window on an available area
        // of 1920 x 1080 at the origin gets its top left corner at (640, 300).
        QRect frame(QPoint(), size());
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    showNormal();
}

// ---- string table and settings --------------------------------------------------------------

void CMainFrame::LoadStringTable()
{
    // The path follows from m_nLanguage, so callers set the language before calling this.
    const QString path = m_app.GetLanguageFilePaths(m_settings.m_nLanguage);
    // The file is read aside, so search workers reading texts through the registration wait
    // only for the swap, never for the file.
    CStringTable loaded;
    // When the file is missing the table in use stays, so the window keeps its present texts
    // instead of losing them.
    if (loaded.Load(path) != CStringTable::kMissingFile) {
        // The lock keeps search workers out during the swap. This thread reads the table without
        // it, which works because the table is replaced on this same thread.
        auto lock = m_registration.TableWriteLock();
        m_stringTable = std::move(loaded);
    }
    InstallQtTranslation(m_settings.m_nLanguage);
    UseInterfaceFont(m_settings.m_nLanguage);
}

void CMainFrame::LoadSettings()
{
    // Needs the string table to be loaded, since the serial port names come from it.
    m_settings.LoadSettings(kestrone::ComPortNamesFrom(m_stringTable));
    m_registration.SetSearchTimeout(m_settings.m_nTimeout);
}

// ---- firewall -------------------------------------------------------------------------------

void CMainFrame::CheckFirewall()
{
    // The probe may wait on the system bus or on nft for a few seconds: it runs on a worker
    // while the window keeps painting, and its answer is dropped if the window is gone.
    const auto probe = m_app.Services().probeFirewall;
    // An empty probe service means there is no check and no message.
    if (!probe)
        return;
    m_firewallCheck = std::make_unique<QFutureWatcher<HostFirewallResult>>();
    // Connected before setFuture, so a probe that finishes at once is still noticed. The slot runs
    // on this thread and may therefore open a message box.
    connect(m_firewallCheck.get(), &QFutureWatcher<HostFirewallResult>::finished, this,
            [this] { OnFirewallChecked(m_firewallCheck->result()); });
    m_firewallCheck->setFuture(QtConcurrent::run(probe));
}

void CMainFrame::ReportUnsavableSettings()
{
    // A non-empty path means that a place for the file was found and there is nothing to report.
    const SettingsFileLocation location = m_settings.LocateSettingsFile();
    if (!location.path.empty())
        return;
    QStringList places;
    for (const std::string& place : location.tried)
        places << QFile::decodeName(place.c_str());
    if (places.isEmpty())  // not even a home folder to name
        places << QStringLiteral("~/.config/NORVA/Kestrone V3/%1.ini").arg(m_app.ProgramName());
    // The places fill one placeholder of the message, one per line.
    const QString text = FormatEntry(m_stringTable.GetString(kSettingsNotSavedEntry), {places.join(u'\n')});
    // Queued so that the box opens from the event loop and does not hold up Create. The text is
    // captured by value because this function has returned by then.
    QMetaObject::invokeMethod(
        this, [this, text] { ShowMessageBox(this, text, MessageIcon::Exclamation); }, Qt::QueuedConnection);
}

void CMainFrame::OnFirewallChecked(const HostFirewallResult& result)
{
    qDebug().noquote() << "Host firewall:" << result.strReason;
    if (result.bWarningDue)
        ShowMessageBox(this, m_stringTable.GetString(kFirewallEntry), MessageIcon::Exclamation);
}

// ---- language -------------------------------------------------------------------------------

void CMainFrame::SwitchLanguage(int languageIndex)
{
    // Choosing the language in use changes nothing, and the string file is not read again.
    if (languageIndex == m_settings.m_nLanguage)
        return;
    // Set before LoadStringTable, which uses it to pick the file, the Qt translation and the font.
    m_settings.m_nLanguage = languageIndex;
    LoadStringTable();
    ApplyLanguage();
    // Comes last because the sizes are measured from the new texts.
    GrowForTexts();
}

// Writes the texts of the loaded table into the parts that already exist. It loads nothing itself,
// so OnCreate and SwitchLanguage both call it after LoadStringTable.
void CMainFrame::ApplyLanguage()
{
    setWindowTitle(m_stringTable.GetString(kTitleEntry));
    RebuildMenu();
    RebuildPathTree();
    SetColumnHeaders();
    if (m_pToolBar)
        m_pToolBar->SetButtonTexts(&m_stringTable);
    // The banner keeps its place at the top through the window's layout.
    ResetStatusTexts();
    // Runs after the path text (set by RebuildPathTree) and the search state text are in place,
    // since the widths depend on them.
    FitStatusPanes();
    // The rebuilt menu starts with its items enabled, so the rules have to be applied again.
    UpdateCommandUI();
}

// Builds a whole new menu bar instead of renaming items, so pointers to actions of the old bar are
// invalid afterwards; look them up through MenuCommand each time. A command's number is at once
// its text key, its control id and the value passed to OnCommand.
void CMainFrame::RebuildMenu()
{
    const QString section = QLatin1String(sections::kMenu);
    auto text = [&](int key) { return m_stringTable.GetDlgString(section, key); };
    auto* bar = new QMenuBar(this);
    // The parent may be the menu bar or another menu, hence the generic parameter. Opening a menu
    // refreshes the enabled states first.
    auto addPopup = [&](auto* parent, int key) {
        QMenu* popup = parent->addMenu(text(key));
        SetControlId(popup->menuAction(), key);
        connect(popup, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
        return popup;
    };
    auto addItem = [&](QMenu* popup, int id) {
        QAction* item = popup->addAction(text(id));
        SetControlId(item, id);
        // Qt sends this text as a status tip event when the item is pointed at; event() shows it
        // in pane 0.
        item->setStatusTip(GetMessageString(id));
        connect(item, &QAction::triggered, this, [this, id] { OnCommand(id); });
        return item;
    };

    QMenu* device = addPopup(bar, 10);
    addItem(device, ID_DEVICE_CONFIGURATION);
    addItem(device, ID_DEVICE_LAUNCHBROWSER);
    device->addSeparator();
    addItem(device, ID_DEVICE_EXPORT_LIST);
    addItem(device, ID_DEVICE_EXPORT_ALL);
    device->addSeparator();
    addItem(device, ID_APP_EXIT);

    QMenu* view = addPopup(bar, 11);
    addItem(view, ID_REFRESH);
    QMenu* languages = addPopup(view, ID_LANGUAGE_MENU);
    const int checkedCommand = LanguageByIndex(m_settings.m_nLanguage).menuCommand;
    // The language commands must be consecutive numbers, since one item is made for each number in
    // the range.
    for (int command = kFirstLanguageCommand; command <= kLastLanguageCommand; ++command) {
        QAction* item = addItem(languages, command);
        if (command == checkedCommand) {
            // Choosing it again does nothing, so its mark stays too.
            item->setCheckable(true);
            item->setChecked(true);
            // A click on the checked item would clear its mark. The handler sets it again; the
            // toggled signal this causes carries true and ends there. The command that goes with
            // the click returns early in SwitchLanguage.
            connect(item, &QAction::toggled, item, [item](bool on) {
                if (!on)
                    item->setChecked(true);
            });
        }
    }

    QMenu* tools = addPopup(bar, 12);
    addItem(tools, ID_TOOL_TIMEOUT);
    addItem(tools, ID_TOOL_SEARCH);
    QMenu* options = addPopup(tools, 15);
    addItem(options, ID_TOOL_IP);
    addItem(options, ID_TOOL_COM);

    QMenu* help = addPopup(bar, 14);
    addItem(help, ID_APP_ABOUT);
    addItem(help, ID_HELP_MANUAL);

    setMenuBar(bar);  // deletes the previous menu bar
}

// Gives null both when no object has the id and when the object found is not an action.
QAction* CMainFrame::MenuCommand(int id) const { return qobject_cast<QAction*>(FindObjectById(menuBar(), id)); }

void CMainFrame::RebuildPathTree()
{
    const int paths = m_settings.m_nSearchPaths;
    const int shownPath = g_printerList.m_nSelPathType;
    // The root is the fallback selection when the search path set is empty.
    QTreeWidgetItem* chosen =
        m_pLeftView->InsertRoot(m_stringTable.GetString(pathnames::kTreeRootEntry), m_imageList.value(0));
    // With paths 1 and 3 in the set, a shown path of 3 first picks 1 and then replaces it with 3,
    // while a shown path of 0 leaves 1 chosen. It stays -1 when the set is empty, and
    // StatusPaneEntry is then asked for that value.
    int chosenPath = -1;
    for (int path = 0; path < PATH_TYPE_COUNT; ++path) {
        if (!(paths & kPathMask(path)))
            continue;
        QTreeWidgetItem* item = m_pLeftView->InsertChild(m_stringTable.GetString(pathnames::kTreeItemEntries[path]),
                                                         m_imageList.value(path + 1));
        // The shown path's item when it is present, else the first present path.
        if (chosenPath < 0 || path == shownPath) {
            chosen = item;
            chosenPath = path;
        }
    }
    m_statusPanes[1]->setText(m_stringTable.GetString(pathnames::StatusPaneEntry(chosenPath)));
    m_pLeftView->setAccessibleName(m_stringTable.GetString(kTreeNameEntry));
    // Selected after the loop, when the choice is final. The stored shown path is only read in
    // this method, not changed.
    m_pLeftView->SelectItem(chosen);
}

void CMainFrame::SetColumnHeaders()
{
    QStringList headers;
    for (int column = 0; column < CNetConfigView::kColumnCount; ++column)
        headers << m_stringTable.GetString(kFirstHeaderEntry + column).left(kMaxHeaderLength);
    m_pListView->setHeaderLabels(headers);
    m_pListView->setAccessibleName(m_stringTable.GetString(kListNameEntry));
    // The columns take fixed shares of the list's width: a header longer than its column ends
    // in "…", and its tip shows it whole.
    m_pListView->header()->setTextElideMode(Qt::ElideRight);
    for (int column = 0; column < CNetConfigView::kColumnCount; ++column)
        m_pListView->headerItem()->setToolTip(column, headers.value(column));
}

void CMainFrame::SetColumnWidths(int clientWidth)
{
    // The shares are cut to whole pixels, and the last column takes what is lost. A client width
    // of 600 gives 180, 150 and 96; with a scroll bar of 16 the last column gets 158.
    const int widths[3] = {int(clientWidth * 0.30), int(clientWidth * 0.25), int(clientWidth * 0.16)};
    const int scrollBar =
        m_pListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pListView->verticalScrollBar());
    for (int column = 0; column < 3; ++column)
        m_pListView->setColumnWidth(column, widths[column]);
    // The scroll bar's width is taken off whether or not the bar is showing.
    m_pListView->setColumnWidth(3, clientWidth - widths[0] - widths[1] - widths[2] - scrollBar);
}

// Pane 1 is left alone here, because RebuildPathTree sets its text.
void CMainFrame::ResetStatusTexts()
{
    m_statusPanes[0]->setText(GetMessageString(AFX_IDS_IDLEMESSAGE));
    m_statusPanes[2]->setText(m_stringTable.GetString(kReadyEntry));
}

QLabel* CMainFrame::StatusPane(int pane) const
{
    // An index outside the panes gives null instead of reading past the array.
    return pane >= 0 && pane < kStatusPaneCount ? m_statusPanes[pane] : nullptr;
}

// ---- prompts --------------------------------------------------------------------------------

QString CMainFrame::GetMessageString(int id) const
{
    // The idle prompt is replaced by that of the hovered tool bar button. Before the bars are
    // made, or without a tool bar, the id is used as it came.
    if (id == AFX_IDS_IDLEMESSAGE && m_bBarsCreated && m_pToolBar) {
        const int hover = m_pToolBar->GetHoverCommand();
        if (hover != AFX_IDS_IDLEMESSAGE)
            id = hover;
    }
    // Ids outside kPromptIds give an empty text without a look in the table; 32773, for example,
    // is not listed although its neighbours are.
    if (!m_stringTable.IsLoaded() ||
        std::find(std::begin(kPromptIds), std::end(kPromptIds), id) == std::end(kPromptIds))
        return {};  // no prompt of the framework's own either
    return m_stringTable.GetString(id).left(kMaxPromptLength);
}

void CMainFrame::SetMessageString(int id) { m_statusPanes[0]->setText(GetMessageString(id)); }

bool CMainFrame::event(QEvent* event)
{
    // List updates from search workers arrive as posted events, so the list is touched on this
    // thread alone.
    if (event->type() == CUpdateDeviceListEvent::EventType()) {
        const int path = static_cast<CUpdateDeviceListEvent*>(event)->Path();
        m_registration.UpdateHandled(path);
        RefreshList(path);
        return true;
    }
    if (event->type() == QEvent::StatusTip) {
        // Menu items carry their prompts as status tips; leaving one gives the idle prompt.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // A tip can arrive before CreateStatusBar has made the panes.
        if (m_statusPanes[0])
            m_statusPanes[0]->setText(tip.isEmpty() ? GetMessageString(AFX_IDS_IDLEMESSAGE) : tip);
        // Not passed on: QMainWindow would show the tip as a temporary status bar message, which
        // hides the ordinary panes.
        return true;
    }
    return QMainWindow::event(event);
}

// ---- commands -------------------------------------------------------------------------------

bool CMainFrame::IsCommandEnabled(int id) const
{
    switch (id) {
    case ID_DEVICE_CONFIGURATION:
    // The null test allows the rule to be asked before the views exist.
    case ID_DEVICE_LAUNCHBROWSER: return m_pListView && m_pListView->SelectedRow() >= 0;
    case ID_DEVICE_EXPORT_LIST: return HasDevicesToExport(ExportScope::ShownPath);
    case ID_DEVICE_EXPORT_ALL: return HasDevicesToExport(ExportScope::AllPaths);
    case ID_TOOL_IP: return SearchesNetwork();
    case ID_TOOL_COM: return (m_settings.m_nSearchPaths & CUserSettings::kPathSerial) != 0;
    // Menu titles and language items also carry ids and end here, so they stay enabled.
    default: return true;
    }
}

void CMainFrame::UpdateCommandUI()
{
    // The search goes down through the submenus. Separators and other actions without an id are
    // left as they are.
    if (QMenuBar* bar = menuBar())
        for (QAction* action : bar->findChildren<QAction*>())
            if (const int id = ControlId(action); id > 0)
                action->setEnabled(IsCommandEnabled(id));
    if (m_pToolBar)
        for (const CMyToolBar::Button& button : CMyToolBar::kButtons)
            if (QAction* action = m_pToolBar->CommandAction(button.command))
                action->setEnabled(IsCommandEnabled(button.command));
}

// The single entry for commands from the menu, the tool bar, the shortcuts and the queued first
// search. The enabling rule is checked again here because F5 and direct calls do not pass through
// a greyed item.
void CMainFrame::OnCommand(int id)
{
    // While the ports are examined the window takes no command (nothing else may use the
    // library meanwhile); the busy block keeps the user's input away too.
    if (IsExaminingPorts() || !IsCommandEnabled(id))
        return;
    // A result of 0 means that the id is no language command; language indexes start at 1.
    if (const int language = LanguageIndexForCommand(id)) {
        SwitchLanguage(language);
        return;
    }
    switch (id) {
    case ID_DEVICE_CONFIGURATION: OnDeviceConfiguration(); break;
    case ID_DEVICE_LAUNCHBROWSER: OnLaunchBrowser(); break;
    case ID_DEVICE_EXPORT_LIST: ExportDevices(this, m_stringTable, ExportScope::ShownPath); break;
    case ID_DEVICE_EXPORT_ALL: ExportDevices(this, m_stringTable, ExportScope::AllPaths); break;
    // Goes through closeEvent, so leaving by the menu follows the same shutdown as closing the
    // window.
    case ID_APP_EXIT: close(); break;
    case ID_REFRESH: OnRefresh(); break;
    case ID_TOOL_TIMEOUT: OnToolTimeout(); break;
    case ID_TOOL_SEARCH: OnToolSearch(); break;
    case ID_TOOL_IP: OnSearchOptionsIP(); break;
    case ID_TOOL_COM: OnSearchOptionsCOM(); break;
    case ID_APP_ABOUT: OnAppAbout(); break;
    case ID_HELP_MANUAL: OnHelpManual(); break;
    default: break;
    }
}

void CMainFrame::OnDeviceConfiguration() { m_pListView->OpenSettingsSheet(); }

void CMainFrame::OnLaunchBrowser()
{
    if (ShowMessageBox(this, m_stringTable.GetString(kOpenWebPageEntry), MessageIcon::Question,
                       MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    // Read after the question, not before: list updates go on being handled while the box is open,
    // and a rebuilt list loses its selection.
    const int row = m_pListView->SelectedRow();
    if (row < 0)
        return;
    STPRINTER_INFO info;
    g_printerList.GetPrinter(m_pListView->StoreIndex(row), g_printerList.m_nSelPathType, &info);
    uint8_t octets[4];
    // Copying the bytes keeps their order on any processor: C0 A8 01 14 in memory becomes
    // 192.168.1.20.
    std::memcpy(octets, &info.NicInfo.dwIPAddress, sizeof octets);  // network order: first octet first
    const QString url =
        QStringLiteral("http://%1.%2.%3.%4/").arg(octets[0]).arg(octets[1]).arg(octets[2]).arg(octets[3]);
    const auto& openUrl = m_app.Services().openUrl;
    // A missing service counts as a failed opening, and the message names the address so that the
    // user can type it in.
    if (!openUrl || !openUrl(QUrl(url)))
        ShowMessageBox(this, FormatEntry(m_stringTable.GetString(kWebPageFailedEntry), {url}),
                       MessageIcon::Exclamation);
}

void CMainFrame::OnHelpManual()
{
    // Without a PDF viewer or an opener (xdg-open) the desktop takes nothing: the user learns
    // where the manual is.
    const QString manual = m_app.ManualPath();
    const auto& openUrl = m_app.Services().openUrl;
    if (openUrl && openUrl(QUrl::fromLocalFile(manual)))
        return;
    ShowMessageBox(this, FormatEntry(m_stringTable.GetString(kManualNotOpenedEntry), {manual}),
                   MessageIcon::Exclamation);
}

void CMainFrame::OnAppAbout()
{
    CAboutDlg about(&m_stringTable, this);
    about.exec();
}

void CMainFrame::OnToolTimeout()
{
    // The dialog edits a copy, so Cancel leaves the settings untouched. An empty hook counts as
    // Cancel.
    int timeout = m_settings.m_nTimeout;
    if (!m_dialogs.timeout || !m_dialogs.timeout(this, timeout))
        return;
    m_settings.m_nTimeout = timeout;
    // The timeout is held in three places, the settings, m_ncfFunc and the registration that
    // search workers use; change them together.
    m_ncfFunc.SetMaxTimeout(timeout);
    m_registration.SetSearchTimeout(timeout);
}

void CMainFrame::OnToolSearch()
{
    // Works on a copy, and an OK without a change starts no new search.
    int paths = m_settings.m_nSearchPaths;
    if (!m_dialogs.searchPaths || !m_dialogs.searchPaths(this, paths, m_settings.m_nUnavailablePaths) ||
        paths == m_settings.m_nSearchPaths)
        return;
    // Stored before the calls below, because RebuildPathTree and the command rules read the set
    // from the settings.
    m_settings.m_nSearchPaths = paths;
    RebuildPathTree();
    GrowForTexts();
    RunSearch();
    UpdateCommandUI();
}

// ---- timers ---------------------------------------------------------------------------------

void CMainFrame::timerEvent(QTimerEvent* event)
{
    // The test against 0 keeps a stopped timer from matching, since 0 stands for "not running".
    // Other timers go to the base class.
    if (event->timerId() == m_nConflictTimer && m_nConflictTimer != 0)
        WatchConflictingProgram();
    else if (event->timerId() == m_nNoDeviceTimer && m_nNoDeviceTimer != 0)
        OnNoDeviceTimerTick();
    else
        QMainWindow::timerEvent(event);
}

void CMainFrame::WatchConflictingProgram()
{
    // While a modal window is up or the frame waits for a device (a read of the settings
    // sheet, a port search), the message waits: a box must not open in the middle of it. The
    // appearance is still new at the first watch afterwards.
    if (QApplication::activeModalWidget() || CBusyInputBlock::Holds(this))
        return;
    const auto& findWindow = m_app.Services().findWindow;
    bool appeared = false;
    if (findWindow) {
        const QString title = m_stringTable.GetString(kConflictTitleEntry);
        // An empty title is not looked up, as it names no particular window.
        const platform::WindowHandle window = title.isEmpty() ? 0 : findWindow(title);
        // One message per appearance: results 0, 7, 7, 0, 7 on successive ticks give a message at
        // the second and the fifth, because the 0 in between resets the remembered window.
        appeared = window != 0 && window != m_hLastConflictWindow;
        // Remembered before the box opens: the timer keeps running under it, and one appearance
        // gives one message.
        m_hLastConflictWindow = window;
    } else {
        // No window can be looked up by its title (Wayland): a sibling tool that was started
        // shows itself by trying the lock this program holds for it, once per start.
        appeared = m_app.SiblingTriedToStart();
    }
    if (!appeared)
        return;
    // Raised first, so that the message box opens over a window that is already in front.
    ActivateFromOtherCopy();
    ShowMessageBox(this, m_stringTable.GetString(kAlreadyRunningEntry), MessageIcon::Information);
}

void CMainFrame::ActivateFromOtherCopy(const QString& activationToken)
{
    qCInfo(lcInstance).noquote() << "raising the main window"
                                 << (activationToken.isEmpty() ? "without an activation token"
                                                               : "with an activation token");
    // Handed over before raise and activateWindow, as the token is what permits the activation.
    if (!activationToken.isEmpty() && m_app.Services().useActivationToken)
        m_app.Services().useActivationToken(activationToken);
    // Done only when minimized, since showNormal would also undo a maximized state.
    if (isMinimized())
        showNormal();
    raise();
    activateWindow();
    // The open dialog is raised after the frame; the other way round the frame could cover the
    // dialog that is holding the input.
    if (QWidget* dialog = QApplication::activeModalWidget(); dialog && dialog != this) {
        dialog->raise();
        dialog->activateWindow();
    }
}

// ---- shutdown -------------------------------------------------------------------------------

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (IsExaminingPorts()) {
        // The window closes once the ports have been examined.
        m_bCloseAfterExamination = true;
        // Ignoring the event keeps the window open, so the worker does not lose the objects it is
        // using.
        event->ignore();
        return;
    }
    DestroyWindow();
    event->accept();
}

void CMainFrame::DestroyWindow()
{
    // Taken while the window still has its size and layout. It goes into m_settings, and the
    // destructor writes it to the file.
    RememberWindowShape();
    // The id is cleared after the timer is stopped, so a further call does not stop it twice.
    if (m_nConflictTimer) {
        killTimer(m_nConflictTimer);
        m_nConflictTimer = 0;
    }
    StopNoDeviceTimer();
    DeleteSearchSockets();
    // Tells the destructor that this work is done.
    m_bDestroyed = true;
}
