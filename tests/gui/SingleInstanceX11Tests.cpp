// The single-instance rule with two real copies of KestroneCfg on a real X server (Xvfb with
// the openbox window manager): the first copy runs minimised, a second copy starts, shows its
// message box and ends; the first copy's main window is then restored and active. The test
// enters an empty network namespace first (the first copy's window searches as soon as it opens).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "EmptyNetworkNamespace.h"
#include "TempFolder.h"
#include "XvfbSession.h"
#include "platform/X11Windows.h"

// Last: Xlib's macros (None, Bool, Status) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
// Under load or a sanitizer everything here is several times slower. So the first copy's
// start, up to its window, is measured and bounds every later wait (the second copy's start
// among them) at a multiple of it, never below kLeastWait; the first start itself is bounded
// only against a hang, and a wait ends at once when the copy it waits on has died.
constexpr auto kStartGuard = std::chrono::seconds(240);
constexpr auto kLeastWait = std::chrono::seconds(20);
constexpr int kWaitsPerStart = 3;
constexpr char kTitle[] = "Kestrone Ver.3.30";

// A copy of the program with the run's own folders, on the session's display.
pid_t StartProgram(const std::string& display, const testsupport::TempFolder& folder)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    for (const char* name : {"config", "runtime", "dev", "sys"})
        std::filesystem::create_directories(folder.File(name));
    std::filesystem::permissions(folder.File("runtime"), std::filesystem::perms::owner_all);
    ::setenv("DISPLAY", display.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", folder.File("runtime").c_str(), 1);
    ::setenv("KESTRONE_DEV_ROOT", folder.File("dev").c_str(), 1);
    ::setenv("KESTRONE_SYSFS_ROOT", folder.File("sys").c_str(), 1);
    ::setenv("LANG", "en_US.UTF-8", 1);
    ::setenv("LSAN_OPTIONS", "suppressions=" KESTRONE_LSAN_SUPPRESSIONS, 1);  // sanitizer builds
    const char* asan = ::getenv("ASAN_OPTIONS");  // the run's own, and the system libraries' suppressions
    const std::string options =
        (asan && *asan ? std::string(asan) + ":" : std::string()) + "suppressions=" KESTRONE_ASAN_SUPPRESSIONS;
    ::setenv("ASAN_OPTIONS", options.c_str(), 1);
    const int null = ::open("/dev/null", O_RDWR);
    const int errors = ::open(folder.File("stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, 1);
    ::dup2(errors >= 0 ? errors : null, 2);
    ::execl(KESTRONE_PROGRAM_PATH, "KestroneCfg", static_cast<char*>(nullptr));
    ::_exit(127);
}

// What a copy wrote to its standard error: a sanitizer's report, Qt's complaints.
std::string ErrorOutput(const testsupport::TempFolder& folder)
{
    std::ifstream in(folder.File("stderr"));
    return "\nits standard error:\n" + std::string(std::istreambuf_iterator<char>(in), {});
}

// True while the process has not ended (it is not reaped here).
bool Running(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0;
}

// Waits for the process to end; its exit status, or -1 when it did not end in time.
int WaitForExit(pid_t pid, Clock::duration limit)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

class X11 {
public:
    explicit X11(const std::string& display) : m_display(::XOpenDisplay(display.c_str())) {}
    ~X11()
    {
        if (m_display)
            ::XCloseDisplay(m_display);
    }
    Display* get() const { return m_display; }

    std::vector<Window> Clients() const
    {
        std::vector<Window> clients;
        for (unsigned long value : Property(DefaultRootWindow(m_display), "_NET_CLIENT_LIST", XA_WINDOW))
            clients.push_back(Window(value));
        return clients;
    }
    unsigned long Pid(Window window) const
    {
        const auto values = Property(window, "_NET_WM_PID", XA_CARDINAL);
        return values.empty() ? 0 : values.front();
    }
    Window Active() const
    {
        const auto values = Property(DefaultRootWindow(m_display), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return values.empty() ? 0 : Window(values.front());
    }
    bool Iconic(Window window) const
    {
        const Atom wmState = ::XInternAtom(m_display, "WM_STATE", False);
        const auto values = Property(window, "WM_STATE", wmState);
        return !values.empty() && values.front() == IconicState;
    }
    void Key(Window window, KeySym keysym) const
    {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = m_display;
            event.xkey.window = window;
            event.xkey.root = DefaultRootWindow(m_display);
            event.xkey.keycode = ::XKeysymToKeycode(m_display, keysym);
            event.xkey.same_screen = True;
            ::XSendEvent(m_display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
        ::XFlush(m_display);
    }
    void Close(Window window) const
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = ::XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(::XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        ::XSendEvent(m_display, window, False, NoEventMask, &event);
        ::XFlush(m_display);
    }

private:
    std::vector<unsigned long> Property(Window window, const char* name, Atom kind) const
    {
        std::vector<unsigned long> values;
        Atom type = None;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (::XGetWindowProperty(m_display, window, ::XInternAtom(m_display, name, False), 0, 1024, False, kind, &type,
                                 &format, &items, &after, &data) == Success &&
            format == 32)
            for (unsigned long i = 0; i < items; ++i)
                values.push_back(reinterpret_cast<unsigned long*>(data)[i]);
        if (data)
            ::XFree(data);
        return values;
    }

    Display* m_display;
};

// Waits until the condition holds; false when `limit` passes first or `copy` has ended.
template <class Condition>
bool WaitFor(Condition condition, Clock::duration limit, pid_t copy)
{
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (condition())
            return true;
        if (!Running(copy))
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(SingleInstanceX11, SecondCopyShowsItsMessageRaisesTheFirstAndEnds)
{
    // The X server and both copies live in the test's own empty network namespace.
    if (!kestrone::testing::EnterEmptyNetworkNamespace())
        GTEST_SKIP() << "an empty network namespace needs root or user namespaces";
    XvfbSession session;
    if (!session.Start(true)) {
        if (session.MissingPrograms())
            GTEST_SKIP() << session.Error();
        FAIL() << session.Error();
    }
    const platform::X11Windows windows(true, session.Display());
    X11 x(session.Display());
    ASSERT_NE(x.get(), nullptr);

    testsupport::TempFolder first, second;
    // Both copies share the runtime folder, where the instance locks and the raise channel live.
    std::filesystem::create_directories(first.File("runtime"));
    std::filesystem::create_symlink(first.File("runtime"), second.File("runtime"));
    const auto started = Clock::now();
    const pid_t firstPid = StartProgram(session.Display(), first);
    platform::WindowHandle main = 0;
    ASSERT_TRUE(WaitFor([&] { return (main = windows.FindTopLevelWindow(kTitle)) != 0; }, kStartGuard, firstPid))
        << "the first copy's window" << ErrorOutput(first);
    const Clock::duration limit = std::max<Clock::duration>(kLeastWait, kWaitsPerStart * (Clock::now() - started));
    ::XIconifyWindow(x.get(), Window(main), DefaultScreen(x.get()));
    ::XFlush(x.get());
    ASSERT_TRUE(WaitFor([&] { return x.Iconic(Window(main)); }, limit, firstPid));

    const pid_t secondPid = StartProgram(session.Display(), second);
    Window box = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (Window client : x.Clients())
                if (x.Pid(client) == unsigned(secondPid))
                    box = client;
            return box != 0;
        },
        limit, secondPid))
        << "the second copy's message box" << ErrorOutput(second);
    EXPECT_TRUE(x.Iconic(Window(main))) << "nothing is raised before the message is answered";
    // The key goes to the box once the window manager has given it the focus.
    ASSERT_TRUE(WaitFor([&] { return x.Active() == box; }, limit, secondPid)) << "the box takes the focus";
    x.Key(box, XK_Return);
    EXPECT_EQ(WaitForExit(secondPid, limit), 0) << "the second copy ends" << ErrorOutput(second);

    EXPECT_TRUE(WaitFor([&] { return !x.Iconic(Window(main)) && x.Active() == Window(main); }, limit, firstPid))
        << "the first copy's window is restored and active";
    EXPECT_EQ(windows.FindTopLevelWindow(kTitle), main) << "one main window";

    x.Close(Window(main));
    EXPECT_EQ(WaitForExit(firstPid, limit), 0) << "the first copy closes normally" << ErrorOutput(first);
    EXPECT_TRUE(std::filesystem::exists(first.File("config/NORVA/Kestrone V3/KestroneCfg.ini")))
        << "and saves its settings";
}

}  // namespace
