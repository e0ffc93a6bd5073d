// The desktop service that Help > Manual goes through, on a real X display, where Qt opens a
// document with the desktop's opener (xdg-open) found on PATH: without one it reports that
// nothing opened it, so the window can say so; with one, the opener gets the file.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QUrl>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "TempFolder.h"
#include "XvfbSession.h"
#include "app/ShellServices.h"

namespace {

std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ManualOpenerX11, OpensOnlyWithAnOpenerOnPath)
{
    XvfbSession session;
    if (!session.Start(false)) {
        if (session.MissingPrograms())
            GTEST_SKIP() << session.Error();
        FAIL() << session.Error();
    }
    testsupport::TempFolder folder;
    std::filesystem::create_directories(folder.File("empty"));
    std::filesystem::create_directories(folder.File("opener"));
    const std::string opened = folder.File("opened");
    {
        std::ofstream script(folder.File("opener/xdg-open"));
        script << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << "'\n";
    }
    std::filesystem::permissions(folder.File("opener/xdg-open"), std::filesystem::perms::owner_all);
    const std::string manual = folder.File("manual.pdf");
    std::ofstream(manual) << "%PDF-1.4\n";

    ::setenv("DISPLAY", session.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    for (const char* desktop :
         {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID"})
        ::unsetenv(desktop);
    int argc = 1;
    char name[] = "manual_opener_x11_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);
    const auto openUrl = kestrone::ShellServices::System().openUrl;
    const QUrl file = QUrl::fromLocalFile(QString::fromStdString(manual));

    // The opener is looked for afresh while none has been found, so the case without one
    // comes first.
    ::setenv("PATH", folder.File("empty").c_str(), 1);
    EXPECT_FALSE(openUrl(file)) << "no xdg-open on PATH: nothing opened the manual";

    ::setenv("PATH", (folder.File("opener") + ":/usr/bin:/bin").c_str(), 1);
    EXPECT_TRUE(openUrl(file)) << "xdg-open on PATH";
    for (int i = 0; i < 200 && Contents(opened).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(Contents(opened), file.toString().toStdString()) << "xdg-open got the manual";
}

}  // namespace
