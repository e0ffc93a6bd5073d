// Finding and activating windows on a real X server with a real EWMH window manager.
// gtest first: Xlib's macros (None, Bool, Status) would break its headers.
#include <gtest/gtest.h>

#include "XvfbSession.h"
#include "platform/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

using platform::WindowHandle;
using platform::X11Windows;

namespace {

constexpr const char* kAppTitle = "Kestrone Ver.3.30";

// Waits for a condition the window manager brings about asynchronously.
bool Eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before the clock, so one that already holds returns at once;
    // otherwise it runs again about every 10 ms on the caller's thread.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// The server and the client connection live for the whole suite, the windows for one test:
// MakeWindow records them in m_windows and TearDown destroys them, so that a title used by one
// test is not found in the next.
class X11WindowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_session = new XvfbSession;
        // A failed start leaves s_client null; SetUp then skips or fails each test with the
        // session's error.
        if (!s_session->Start())
            return;
        s_client = ::XOpenDisplay(s_session->Display().c_str());
    }
    static void TearDownTestSuite()
    {
        // The client goes before the server: closing a connection whose server is gone ends in
        // Xlib's I/O error handler, which exits the process.
        if (s_client)
            ::XCloseDisplay(s_client);
        s_client = nullptr;
        delete s_session;
        s_session = nullptr;
    }
    void SetUp() override
    {
        if (s_session->MissingPrograms())
            GTEST_SKIP() << "skipped: " << s_session->Error();
        ASSERT_NE(s_client, nullptr) << s_session->Error();
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp skipped or failed. m_windows is empty then, so the loop
        // does not use a null s_client.
        for (const Window window : m_windows)
            ::XDestroyWindow(s_client, window);
        if (s_client)
            ::XSync(s_client, False);
    }

    // A mapped top-level window of this test's client; netName and wmName nullopt: not set.
    Window MakeWindow(std::optional<std::string> netName, std::optional<std::string> wmName)
    {
        const Window window = ::XCreateSimpleWindow(s_client, DefaultRootWindow(s_client), 10, 10, 200, 100, 0, 0, 0);
        // The titles are set before the window is mapped, so they are there when the manager first
        // looks at it. STRING means Latin-1 and UTF8_STRING means UTF-8, so the caller passes
        // bytes in the matching encoding.
        if (netName)
            ::XChangeProperty(s_client, window, Intern("_NET_WM_NAME"), Intern("UTF8_STRING"), 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(netName->data()),
                              static_cast<int>(netName->size()));
        if (wmName)
            ::XChangeProperty(s_client, window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                              reinterpret_cast<const unsigned char*>(wmName->data()), static_cast<int>(wmName->size()));
        ::XMapWindow(s_client, window);
        ::XSync(s_client, False);
        // XSync only shows that the server has handled the requests. The manager lists the window
        // some time later, so the tests wait with Eventually before they rely on it.
        m_windows.push_back(window);
        return window;
    }

    // False lets the server create a missing atom, so a property nobody has set yet can still be
    // asked for; the read then finds nothing.
    static ::Atom Intern(const char* name) { return ::XInternAtom(s_client, name, False); }

    // Reads one 32-bit item of a root window property; nullopt when it is absent, empty or of
    // another format. Xlib delivers format 32 data as longs, 8 bytes each on 64-bit Linux, hence
    // the cast to unsigned long.
    static std::optional<unsigned long> RootLong(const char* name)
    {
        ::Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        std::optional<unsigned long> value;
        if (::XGetWindowProperty(s_client, DefaultRootWindow(s_client), Intern(name), 0, 1, False, AnyPropertyType,
                                 &type, &format, &items, &after, &data) == Success &&
            format == 32 && items == 1)
            value = *reinterpret_cast<unsigned long*>(data);
        // Freed whatever the format test said, as Xlib allocates a buffer even for a property that
        // exists but is empty.
        if (data)
            ::XFree(data);
        return value;
    }

    // WM_STATE holds the state and then the icon window; only the first is used. -1 means there is
    // no such property and cannot be confused with Withdrawn (0), Normal (1) or Iconic (3).
    static long WmState(Window window)
    {
        ::Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        long state = -1;
        if (::XGetWindowProperty(s_client, window, Intern("WM_STATE"), 0, 2, False, AnyPropertyType, &type, &format,
                                 &items, &after, &data) == Success &&
            format == 32 && items >= 1)
            state = reinterpret_cast<long*>(data)[0];
        if (data)
            ::XFree(data);
        return state;
    }

    // IsViewable needs the window and all its ancestors mapped, so a window inside a hidden
    // manager frame does not count as shown.
    static bool Viewable(Window window)
    {
        XWindowAttributes attributes;
        return ::XGetWindowAttributes(s_client, window, &attributes) && attributes.map_state == IsViewable;
    }

    X11Windows Windows() const { return X11Windows(true, s_session->Display()); }

    static XvfbSession* s_session;
    static Display* s_client;
    std::vector<Window> m_windows;
};

XvfbSession* X11WindowsTest::s_session = nullptr;
Display* X11WindowsTest::s_client = nullptr;

TEST_F(X11WindowsTest, FindsTheWindowWhoseTitleIsExactlyTheOneAskedFor)
{
    const Window app = MakeWindow(kAppTitle, kAppTitle);
    const Window longer = MakeWindow("Kestrone Ver.3.30 - 2", "Kestrone Ver.3.30 - 2");
    const Window legacy = MakeWindow(std::nullopt, "Caf\xe9 Monitor");  // WM_NAME only, Latin-1
    const Window unicode = MakeWindow("Überwachung – 監視", "Ueberwachung");
    const X11Windows windows = Windows();
    // Waits for the window mapped last; the three mapped before it are then taken as listed too.
    ASSERT_TRUE(Eventually([&] { return windows.FindTopLevelWindow("Überwachung – 監視") == unicode; }))
        << "the window manager never listed the test windows";

    // Two of the rows expecting 0 are near misses: "Kestrone Ver.3.3" is the application's title
    // without its last character, and "Ueberwachung" is carried by the unicode window, but only in
    // WM_NAME.
    const struct {
        std::string title;
        WindowHandle expected;
        const char* why;
    } cases[] = {
        {kAppTitle, app, "exact title"},
        {"Kestrone Ver.3.30 - 2", longer, "the longer title is another window"},
        {"Kestrone Ver.3.3", 0, "a prefix does not match"},
        {"kestrone ver.3.30", 0, "letter case counts"},
        {"Café Monitor", legacy, "WM_NAME in Latin-1 when there is no _NET_WM_NAME"},
        {"Ueberwachung", 0, "_NET_WM_NAME wins over WM_NAME"},
        {"", 0, "an empty title finds nothing"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windows.FindTopLevelWindow(c.title), c.expected) << c.why;

    // A closed window is no longer found; the handle it had is refused.
    ::XDestroyWindow(s_client, longer);
    ::XSync(s_client, False);
    // Taken off the list so that TearDown does not destroy it again: the BadWindow error would end
    // the process under Xlib's default handler.
    std::erase(m_windows, longer);
    EXPECT_TRUE(Eventually([&] { return windows.FindTopLevelWindow("Kestrone Ver.3.30 - 2") == 0; }));
    EXPECT_FALSE(windows.Activate(longer));
}

TEST_F(X11WindowsTest, ActivationRestoresAMinimisedWindowAndFocusesIt)
{
    const Window app = MakeWindow(kAppTitle, kAppTitle);
    const Window other = MakeWindow("Another program", "Another program");
    const X11Windows windows = Windows();
    ASSERT_TRUE(Eventually([&] { return windows.FindTopLevelWindow(kAppTitle) == app; }));

    ::XIconifyWindow(s_client, app, DefaultScreen(s_client));
    ::XSync(s_client, False);
    // The state property and the unmapping are separate changes that may become visible at
    // different moments, so both are awaited.
    ASSERT_TRUE(Eventually([&] { return WmState(app) == IconicState && !Viewable(app); }))
        << "the window manager did not minimise the window";
    // Another window is made active first; otherwise the later check on _NET_ACTIVE_WINDOW could
    // pass without Activate having done anything.
    ASSERT_TRUE(windows.Activate(other));
    ASSERT_TRUE(Eventually([&] { return RootLong("_NET_ACTIVE_WINDOW") == other; }));

    // What a second copy does with the first copy's window: found by title, then activated.
    const WindowHandle found = windows.FindTopLevelWindow(kAppTitle);
    // The window is still minimised here, so this also shows that a hidden window can be found by
    // its title.
    ASSERT_EQ(found, app);
    EXPECT_TRUE(windows.Activate(found));
    EXPECT_TRUE(Eventually([&] { return RootLong("_NET_ACTIVE_WINDOW") == app; })) << "not made the active window";
    EXPECT_TRUE(Eventually([&] { return WmState(app) == NormalState && Viewable(app); })) << "not restored";
}

TEST_F(X11WindowsTest, OffX11OrWithoutADisplayNothingIsFound)
{
    const Window app = MakeWindow(kAppTitle, kAppTitle);
    // Proves that the window can be found on this server, so the zeros below come from the flag or
    // the display and not from a missing window.
    ASSERT_TRUE(Eventually([&] { return Windows().FindTopLevelWindow(kAppTitle) == app; }));

    const X11Windows offX11(false, s_session->Display());
    EXPECT_EQ(offX11.FindTopLevelWindow(kAppTitle), 0u);
    EXPECT_FALSE(offX11.Activate(app));

    const X11Windows noServer(true, ":65000");  // nobody serves that display
    EXPECT_EQ(noServer.FindTopLevelWindow(kAppTitle), 0u);
    EXPECT_FALSE(noServer.Activate(app));
}

TEST(X11WindowsWithoutManager, NoClientListMeansNoWindowIsFound)
{
    // A session of its own, because the suite's shared server runs a manager.
    XvfbSession bare;
    if (!bare.Start(false)) {
        if (bare.MissingPrograms())
            GTEST_SKIP() << "skipped: " << bare.Error();
        FAIL() << bare.Error();
    }
    Display* client = ::XOpenDisplay(bare.Display().c_str());
    ASSERT_NE(client, nullptr);
    // With no manager to redirect it, the map request takes effect directly. After XSync the
    // window is viewable, which the server demands before a window can get the focus.
    const Window window = ::XCreateSimpleWindow(client, DefaultRootWindow(client), 0, 0, 50, 50, 0, 0, 0);
    ::XStoreName(client, window, kAppTitle);
    ::XMapWindow(client, window);
    ::XSync(client, False);
    const X11Windows windows(true, bare.Display());
    EXPECT_EQ(windows.FindTopLevelWindow(kAppTitle), 0u);
    // Activation still works without a manager: raised and focused directly.
    EXPECT_TRUE(windows.Activate(window));
    Window focus = None;
    int revert = 0;
    ::XGetInputFocus(client, &focus, &revert);
    EXPECT_EQ(focus, window);
    ::XCloseDisplay(client);
}

TEST(RunsOnX11, JudgedFromDisplayAndQtPlatform)
{
    const char* savedDisplay = std::getenv("DISPLAY");
    const char* savedPlatform = std::getenv("QT_QPA_PLATFORM");
    // Copied because setenv and unsetenv may invalidate what getenv returned. The saved pointers
    // are afterwards only tested for null, so a variable that was unset is unset again and not
    // left empty.
    const std::string display = savedDisplay ? savedDisplay : "";
    const std::string platformName = savedPlatform ? savedPlatform : "";
    // A null entry means the variable is unset, which the last row tells apart from an empty one.
    const struct {
        const char* display;
        const char* platform;
        bool expected;
        const char* why;
    } cases[] = {
        {":0", nullptr, true, "a display and Qt's default"},
        {":0", "xcb", true, "xcb is X11"},
        {":0", "xcb:display=:1", true, "xcb with options"},
        {":0", "wayland", false, "Wayland"},
        {":0", "offscreen", false, "offscreen"},
        {nullptr, nullptr, false, "no display"},
        {"", "xcb", false, "an empty display"},
    };
    for (const auto& c : cases) {
        c.display ? ::setenv("DISPLAY", c.display, 1) : ::unsetenv("DISPLAY");
        c.platform ? ::setenv("QT_QPA_PLATFORM", c.platform, 1) : ::unsetenv("QT_QPA_PLATFORM");
        // EXPECT and not ASSERT: a failing row must not leave the test before the environment is
        // restored below.
        EXPECT_EQ(platform::RunsOnX11(), c.expected) << c.why;
    }
    savedDisplay ? ::setenv("DISPLAY", display.c_str(), 1) : ::unsetenv("DISPLAY");
    savedPlatform ? ::setenv("QT_QPA_PLATFORM", platformName.c_str(), 1) : ::unsetenv("QT_QPA_PLATFORM");
}

}  // namespace
