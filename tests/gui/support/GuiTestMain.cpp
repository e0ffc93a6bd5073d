// Main of the window tests: an empty network namespace of the process's own (the main window
// searches the network as soon as it opens), an offscreen QApplication with a pinned locale, folders of the run's
// own for the user's configuration, the instance locks and the device nodes (nothing of the
// machine's is read or written), and for every test a strict message-box answerer, so a box
// that no test expected fails and never opens.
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
#else
    if (!listing && !kestrone::testing::EnterEmptyNetworkNamespace()) {
        std::fprintf(stderr, "skipped: an empty network namespace needs root or user namespaces\n");
        return 77;
    }
#endif
    qputenv("QT_QPA_PLATFORM", "offscreen");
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
