#include "platform/X11Windows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace platform {

namespace {

// Longest property we read, in 32-bit units: 65536 client windows, 16 KiB of title.
constexpr long kMaxClientListItems = 65536;
constexpr long kMaxTitleLongs = 4096;

constexpr long kIconicState = 3;            // ICCCM WM_STATE value of a minimised window
constexpr long kActivationSourcePager = 2;  // EWMH: the request comes from a pager-like tool

// Xlib's error handler is one per process, so connections of this file take turns.
std::mutex g_xlibMutex;
Display* g_currentDisplay = nullptr;  // guarded by g_xlibMutex
bool g_errorSeen = false;             // guarded by g_xlibMutex
XErrorHandler g_previousHandler = nullptr;

int NoteError(Display* display, XErrorEvent* event)
{
    if (display == g_currentDisplay) {
        g_errorSeen = true;
        return 0;
    }
    return g_previousHandler ? g_previousHandler(display, event) : 0;
}

// Xlib's default reaction to a lost connection is to end the process; for a display we only
// peek at, the call in progress just fails.
void IgnoreLostConnection(Display*, void*) {}

enum AtomIndex {
    kNetClientList,
    kNetWmName,
    kUtf8String,
    kCompoundText,
    kWmState,
    kNetWmState,
    kNetWmStateHidden,
    kNetActiveWindow,
    kNetSupported,
    kAtomCount,
};
const char* const kAtomNames[kAtomCount] = {
    "_NET_CLIENT_LIST", "_NET_WM_NAME",         "UTF8_STRING",        "COMPOUND_TEXT",  "WM_STATE",
    "_NET_WM_STATE",    "_NET_WM_STATE_HIDDEN", "_NET_ACTIVE_WINDOW", "_NET_SUPPORTED",
};

// One short-lived connection with this file's error handling in force.
class Connection {
public:
    explicit Connection(const std::string& name) : m_lock(g_xlibMutex)
    {
        m_display = ::XOpenDisplay(name.empty() ? nullptr : name.c_str());
        if (!m_display)
            return;
        ::XSetIOErrorExitHandler(m_display, IgnoreLostConnection, nullptr);
        g_currentDisplay = m_display;
        g_errorSeen = false;
        g_previousHandler = ::XSetErrorHandler(NoteError);
        // Only atoms that exist (the others come back as None): a property nobody ever named
        // cannot be on any window. The status is zero as soon as one is missing, so it is ignored.
        char* names[kAtomCount];
        for (int i = 0; i < kAtomCount; ++i)
            names[i] = const_cast<char*>(kAtomNames[i]);
        ::XInternAtoms(m_display, names, kAtomCount, True, m_atoms);
    }
    ~Connection()
    {
        if (!m_display)
            return;
        ::XSync(m_display, False);  // errors of our last requests arrive while we still catch them
        ::XCloseDisplay(m_display);
        ::XSetErrorHandler(g_previousHandler);
        g_currentDisplay = nullptr;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    Display* Get() const { return m_display; }
    Window Root() const { return DefaultRootWindow(m_display); }
    Atom AtomOf(AtomIndex index) const { return m_atoms[index]; }

    // True when an X error arrived since the last call; waits for the server's answers first.
    bool TakeError()
    {
        ::XSync(m_display, False);
        const bool seen = g_errorSeen;
        g_errorSeen = false;
        return seen;
    }

private:
    std::unique_lock<std::mutex> m_lock;
    Display* m_display = nullptr;
    Atom m_atoms[kAtomCount] = {};
};

struct Property {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    bool complete = false;             // the whole value fitted into the length we asked for
    std::vector<unsigned char> bytes;  // format 8: the bytes; format 32: `items` longs
};

std::optional<Property> ReadProperty(Connection& connection, Window window, Atom name, long maxLongs)
{
    if (name == None)
        return std::nullopt;
    Property property;
    unsigned long bytesAfter = 0;
    unsigned char* data = nullptr;
    const int status = ::XGetWindowProperty(connection.Get(), window, name, 0, maxLongs, False, AnyPropertyType,
                                            &property.type, &property.format, &property.items, &bytesAfter, &data);
    const bool failed = connection.TakeError() || status != Success;
    if (failed || property.type == None) {
        if (data)
            ::XFree(data);
        return std::nullopt;
    }
    // Xlib hands format-32 items as longs, whatever the size of long.
    const std::size_t unit = property.format == 32 ? sizeof(long) : property.format == 16 ? sizeof(short) : 1;
    if (data) {
        property.bytes.assign(data, data + property.items * unit);
        ::XFree(data);
    }
    property.complete = bytesAfter == 0;
    return property;
}

std::vector<unsigned long> ReadLongs(Connection& connection, Window window, Atom name, Atom type, long maxItems)
{
    std::vector<unsigned long> values;
    const auto property = ReadProperty(connection, window, name, maxItems);
    if (!property || property->format != 32 || (type != AnyPropertyType && property->type != type) ||
        property->items == 0)
        return values;
    values.resize(property->items);
    std::memcpy(values.data(), property->bytes.data(), property->items * sizeof(long));
    return values;
}

std::string Latin1ToUtf8(const std::vector<unsigned char>& bytes)
{
    std::string text;
    for (const unsigned char byte : bytes) {
        if (byte < 0x80) {
            text.push_back(static_cast<char>(byte));
        } else {
            text.push_back(static_cast<char>(0xC0 | (byte >> 6)));
            text.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
        }
    }
    return text;
}

// The window's title in UTF-8, or nothing when it has none we can read whole.
std::optional<std::string> WindowTitle(Connection& connection, Window window)
{
    const auto netName = ReadProperty(connection, window, connection.AtomOf(kNetWmName), kMaxTitleLongs);
    if (netName && netName->format == 8 && netName->type == connection.AtomOf(kUtf8String)) {
        if (!netName->complete)
            return std::nullopt;
        return std::string(netName->bytes.begin(), netName->bytes.end());
    }
    const auto wmName = ReadProperty(connection, window, XA_WM_NAME, kMaxTitleLongs);
    if (!wmName || wmName->format != 8 || !wmName->complete)
        return std::nullopt;
    if (wmName->type == connection.AtomOf(kUtf8String))
        return std::string(wmName->bytes.begin(), wmName->bytes.end());
    // Compound text without escape sequences is Latin-1, like STRING; with them it switches to
    // other character sets, which no title we look for uses.
    const bool plainCompound = wmName->type == connection.AtomOf(kCompoundText) &&
                               std::find(wmName->bytes.begin(), wmName->bytes.end(), 0x1B) == wmName->bytes.end();
    if (wmName->type == XA_STRING || plainCompound)
        return Latin1ToUtf8(wmName->bytes);
    return std::nullopt;
}

bool IsMinimised(Connection& connection, Window window)
{
    const Atom wmState = connection.AtomOf(kWmState);
    const auto state = ReadLongs(connection, window, wmState, wmState, 2);
    if (!state.empty() && static_cast<long>(state[0]) == kIconicState)
        return true;
    const Atom hidden = connection.AtomOf(kNetWmStateHidden);
    const auto netState = ReadLongs(connection, window, connection.AtomOf(kNetWmState), XA_ATOM, 64);
    return hidden != None && std::find(netState.begin(), netState.end(), hidden) != netState.end();
}

bool ManagerSupports(Connection& connection, Atom feature)
{
    if (feature == None)
        return false;
    const auto supported = ReadLongs(connection, connection.Root(), connection.AtomOf(kNetSupported), XA_ATOM, 4096);
    return std::find(supported.begin(), supported.end(), feature) != supported.end();
}

}  // namespace

bool RunsOnX11()
{
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    const char* platformName = std::getenv("QT_QPA_PLATFORM");
    return !platformName || !*platformName || std::strncmp(platformName, "xcb", 3) == 0;
}

X11Windows::X11Windows(bool onX11, std::string display) : m_onX11(onX11), m_display(std::move(display)) {}

X11Windows X11Windows::ForThisProcess() { return X11Windows(RunsOnX11()); }

WindowHandle X11Windows::FindTopLevelWindow(const std::string& titleUtf8) const
{
    if (!m_onX11 || titleUtf8.empty())
        return 0;
    Connection connection(m_display);
    if (!connection.Get())
        return 0;
    const auto clients =
        ReadLongs(connection, connection.Root(), connection.AtomOf(kNetClientList), XA_WINDOW, kMaxClientListItems);
    for (const unsigned long client : clients) {
        const auto title = WindowTitle(connection, client);
        if (title && *title == titleUtf8)
            return client;
    }
    return 0;
}

bool X11Windows::Activate(WindowHandle window) const
{
    if (!m_onX11 || window == 0)
        return false;
    Connection connection(m_display);
    Display* display = connection.Get();
    if (!display)
        return false;
    XWindowAttributes attributes;
    if (!::XGetWindowAttributes(display, window, &attributes) || connection.TakeError())
        return false;

    // ICCCM: mapping an iconic window asks its manager to make it normal again.
    if (IsMinimised(connection, window))
        ::XMapWindow(display, window);

    const Atom activeWindow = connection.AtomOf(kNetActiveWindow);
    if (ManagerSupports(connection, activeWindow)) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = activeWindow;
        event.xclient.format = 32;
        event.xclient.data.l[0] = kActivationSourcePager;
        event.xclient.data.l[1] = CurrentTime;
        event.xclient.data.l[2] = 0;
        ::XSendEvent(display, connection.Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        ::XMapRaised(display, window);
        ::XSetInputFocus(display, window, RevertToParent, CurrentTime);
    }
    return !connection.TakeError();
}

}  // namespace platform
