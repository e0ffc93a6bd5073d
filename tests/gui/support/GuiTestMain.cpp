// Main of the window tests: an empty network namespace of the process's own (the main window
// searches the network as soon as it opens), an offscreen QApplication with a pinned locale, folders of the run's
// own for the user's configuration, the instance locks and the device nodes (nothing of the
// machine's is read or written), and for every test a strict message-box answerer, so a box
// that no test expected fails and never opens.
//
// Built with KESTRONE_GUI_TEST_ON_X, the program runs instead on a private Xvfb with openbox and
// a session bus of its own (it runs itself again under dbus-run-session once it is inside the
// namespace), with Qt's accessibility on, so that a screen reader's view can be read over AT-SPI.
#include <QApplication>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "EmptyNetworkNamespace.h"
#ifdef KESTRONE_GUI_TEST_IN_LAB
#include "../../bench/LabOnly.h"
#endif
#include "ExpectedMessageBoxes.h"
#ifdef KESTRONE_GUI_TEST_ON_X
#include <unistd.h>

#include <vector>

#include "XvfbSession.h"
#endif

namespace {

class StrictMessageBoxes : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        m_boxes = std::make_unique<kestrone::testing::ExpectedMessageBoxes>();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { m_boxes.reset(); }

    std::unique_ptr<kestrone::testing::ExpectedMessageBoxes> m_boxes;
};

// Folders of this run, removed at its end.
class RunFolders {
public:
    RunFolders()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrone-gui-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            return;
        m_root = pattern;
        for (const char* name : {"config", "runtime", "dev", "sys"})
            std::filesystem::create_directory(m_root / name);
        std::filesystem::permissions(m_root / "runtime", std::filesystem::perms::owner_all);
        ::setenv("XDG_CONFIG_HOME", (m_root / "config").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (m_root / "runtime").c_str(), 1);
        ::setenv("KESTRONE_DEV_ROOT", (m_root / "dev").c_str(), 1);
        ::setenv("KESTRONE_SYSFS_ROOT", (m_root / "sys").c_str(), 1);
    }
    ~RunFolders()
    {
        std::error_code ignored;
        if (!m_root.empty())
            std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::filesystem::path m_root;
};

}  // namespace

#ifdef KESTRONE_GUI_TEST_ON_X
namespace {

constexpr char kOwnBusVariable[] = "KESTRONE_GUI_TEST_OWN_BUS";

// Runs the program again under dbus-run-session: a session bus of its own, through which the
// accessibility bus is found, made after the network namespace was entered (the bus listens
// on an abstract socket, which belongs to a namespace). Returns only when that fails.
int RunAgainWithOwnBus(char** argv)
{
    // The bus and the accessibility bus it starts keep their sockets in the runtime folder: one
    // of the run's own, so runs in parallel never meet there. The run removes it at its end.
    std::string runtime = (std::filesystem::temp_directory_path() / "kestrone-bus-XXXXXX").string();
    if (!::mkdtemp(runtime.data())) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    ::setenv(kOwnBusVariable, runtime.c_str(), 1);
    std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
    for (char** a = argv; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    std::perror("dbus-run-session");
    return 77;
}

// The bus's runtime folder, removed when the run ends.
struct RemovedAtEnd {
    std::filesystem::path path;
    ~RemovedAtEnd()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

}  // namespace
#endif

int main(int argc, char** argv)
{
    // Listing the tests (CTest's discovery at build time) opens no window.
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
#ifdef KESTRONE_GUI_TEST_IN_LAB
    // Run by the network lab in its admin namespace, among simulated devices only.
    if (!listing && !InsideLabNamespace(argv[0]))
        return 1;
#elif defined(KESTRONE_GUI_TEST_ON_X)
    // On a private X server with its own session bus, as a screen reader reads the windows.
    RemovedAtEnd busFolder;
    XvfbSession display;
    if (!listing) {
        if (!::getenv(kOwnBusVariable)) {
            if (!kestrone::testing::EnterEmptyNetworkNamespace()) {
                std::fprintf(stderr, "skipped: an empty network namespace needs root or user namespaces\n");
                return 77;
            }
            return RunAgainWithOwnBus(argv);
        }
        if (!kestrone::testing::InEmptyNetworkNamespace()) {
            std::fprintf(stderr, "refused: an interface other than the loopback is present\n");
            return 1;
        }
        busFolder.path = ::getenv(kOwnBusVariable);
        if (!display.Start()) {
            std::fprintf(stderr, "%s: %s\n", display.MissingPrograms() ? "skipped" : "failed", display.Error().c_str());
            return display.MissingPrograms() ? 77 : 1;
        }
        ::setenv("DISPLAY", display.Display().c_str(), 1);
    }
    qputenv("QT_QPA_PLATFORM", listing ? "offscreen" : "xcb");  // listing the tests opens no display
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    qputenv("QT_ACCESSIBILITY", "1");
#else
    if (!listing && !kestrone::testing::EnterEmptyNetworkNamespace()) {
        std::fprintf(stderr, "skipped: an empty network namespace needs root or user namespaces\n");
        return 77;
    }
#endif
#ifndef KESTRONE_GUI_TEST_ON_X
    qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "en_US.UTF-8", 1);
    RunFolders folders;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StrictMessageBoxes);
    return RUN_ALL_TESTS();
}
