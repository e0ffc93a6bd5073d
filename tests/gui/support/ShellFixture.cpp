#include "ShellFixture.h"

#include <QApplication>
#include <QMenuBar>
#include <QSplitterHandle>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>

#include "EmptyNetworkNamespace.h"
#include "app/LeftView.h"
#include "app/UtilSplitterWidth.h"
#include "toolkit/StringTable.h"

namespace fs = std::filesystem;

namespace kestrone::testing {

ProgramFolder::ProgramFolder()
{
    // The copy below creates the Resources folder itself but not its parent, so bin has to exist
    // first.
    fs::create_directories(m_temp.File("bin"));
    fs::create_directories(ConfigPath());
    fs::copy(KESTRONE_RESOURCES_DIR, ResourcesPath(), fs::copy_options::recursive);
    ::setenv("XDG_CONFIG_HOME", ConfigPath().c_str(), 1);
}

void ProgramFolder::WriteStringFile(const char* folder, const std::string& content) const
{
    std::ofstream(ResourcesPath() + "/" + folder + "/String.ini", std::ios::binary | std::ios::trunc) << content;
}

void ProgramFolder::RemoveFile(const char* folder, const char* file, bool asDirectory) const
{
    // A folder under the file's name leaves the path existing but unreadable as a file, a
    // different failure from a missing one. A file that is already gone is no error here.
    const std::string path = ResourcesPath() + "/" + folder + "/" + file;
    fs::remove(path);
    if (asDirectory)
        fs::create_directory(path);
}

ShellServices FakeDesktop::Services()
{
    ShellServices services;
    services.probeFirewall = [this] {
        ++firewallProbes;
        return firewall;
    };
    if (windowsByTitle) {
        services.findWindow = [this](const QString& title) -> platform::WindowHandle {
            const auto found = windows.find(title);
            return found == windows.end() ? 0 : found->second;
        };
        services.activateWindow = [this](platform::WindowHandle window) {
            activated.push_back(window);
            return true;
        };
    }
    services.openUrl = [this](const QUrl& url) {
        opened.push_back(url);
        return openSucceeds;
    };
    services.requestRaise = [this](const QString& name, const QString& token) {
        raiseRequests << name;
        handedTokens << token;
        return raiseAcknowledged;
    };
    services.takeActivationToken = [this] { return std::exchange(launchToken, QString()); };
    services.useActivationToken = [this](const QString& token) { usedTokens << token; };
    return services;
}

// Relies on the declaration order in the class: m_program and m_desktop are built before m_app and
// destroyed after it.
ShellTest::ShellTest() : m_app(std::make_unique<CNetConfigApp>(m_program.ExecutablePath(), m_desktop.Services())) {}

// Runs after Stop() too, so ExitInstance has to bear a second call.
ShellTest::~ShellTest()
{
    if (m_app)
        m_app->ExitInstance();
}

bool ShellTest::NetworkIsSafe() const { return InEmptyNetworkNamespace(); }

bool ShellTest::Start()
{
    if (!NetworkIsSafe()) {
        ADD_FAILURE() << "the main window searches the network as soon as it opens: this test runs only in an "
                         "empty network namespace (the test main enters one)";
        return false;
    }
    if (!m_app->InitInstance())
        return false;
    CMainFrame& frame = Frame();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();  // the posted first refresh and the firewall answer
    return true;
}

void ShellTest::Stop()
{
    // There may be no frame, for example when InitInstance ended without one; ExitInstance is
    // still due.
    if (CMainFrame* frame = m_app->MainFrame())
        frame->close();
    m_app->ExitInstance();
}

QMenu* ShellTest::ClickMenuTitle(int key)
{
    QApplication::processEvents();  // a menu bar built anew is laid out first
    QMenuBar* bar = Frame().menuBar();
    QAction* title = Frame().MenuCommand(key);
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(title).center());
    QMenu* popup = title->menu();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(popup));
    return popup;
}

void ShellTest::ClickPath(int path)
{
    // The tree's entries of the wired LAN, wireless LAN, USB and serial paths.
    const int entries[] = {10203, 10201, 10202, 10204};
    CLeftView* tree = Frame().LeftView();
    // value(0) yields null when no entry matches, which the assertion catches; it leaves only this
    // helper, and the test body goes on. Path 0 looks for the text of string 10203, and paths
    // beyond 3 would read past the array.
    QTreeWidgetItem* item = tree->findItems(English(entries[path]), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(item, nullptr);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    QApplication::processEvents();
}

namespace {

const CStringTable& EnglishTable()
{
    // Loaded once, on first use, from the installed resources and not from the test's copy, so
    // expected texts stay right when a test breaks its own String.ini.
    static CStringTable table = [] {
        CStringTable t;
        t.Load(QStringLiteral(KESTRONE_RESOURCES_DIR "/EN/String.ini"));
        return t;
    }();
    return table;
}

}  // namespace

void DragSplitter(CUtilSplitterWidth* splitter, int dx)
{
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint start = handle->rect().center();
    QTest::mousePress(handle, Qt::LeftButton, {}, start);
    QTest::mouseMove(handle, start + QPoint(dx, 0));  // one move: the handle follows the mouse
    QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(dx, 0));
}

QString English(int id) { return EnglishTable().GetString(id); }
QString EnglishDlg(const char* section, int id) { return EnglishTable().GetDlgString(QLatin1String(section), id); }

}  // namespace kestrone::testing
