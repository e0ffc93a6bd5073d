// kestrone-window-shots: takes pictures of a running KestroneCfg on an X display, as a person
// would see them. By default the demo's: the main window, its View menu with the language submenu
// open, the About box, the IP search options (Tools > Search Options > IP Search) and the settings
// sheet's TCP/IP page opened on the first device of the list (main.png, menu.png, about.png,
// ip-search.png, tcpip.png). With --manual also the rest of the manual's: the search paths and the
// serial search (Tools menu; search-paths.png, serial-search.png) and, on the first device of the
// wireless LAN, the sheet's printer, print-server and wireless pages, the wireless details, and the
// password and change-password dialogs that OK after a changed location leads to
// (page-printer.png, page-print-server.png, page-wireless.png, wireless-details.png, password.png,
// change-password.png, the manual's names); those two are left with Cancel and the change is
// taken back, so nothing is sent to the device.
//
// It finds the window by its title, drives it with the mouse and the keyboard (events sent to the
// window, so no input extension is needed), saves the pictures in the folder given, and closes the
// window as its close button would, so the program saves its settings and ends.
//
//   kestrone-window-shots [--manual] FOLDER [TITLE]      (TITLE defaults to "Kestrone Ver.3.30")
//
// Exit status 0 when all pictures were saved, 1 otherwise.
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/X11Windows.h"

namespace {

constexpr int kWaitForWindowSeconds = 30;
constexpr int kSettleMs = 800;  // time the program gets to open a menu or a dialog and paint it

void Settle()
{
    for (int i = 0; i < kSettleMs / 50; ++i) {
        QGuiApplication::processEvents();
        QThread::msleep(50);
    }
}

class Driver {
public:
    explicit Driver(Display* display, Window window) : m_display(display), m_window(window) {}

    void Click(int x, int y)
    {
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.display = m_display;
            event.xbutton.window = m_window;
            event.xbutton.root = DefaultRootWindow(m_display);
            event.xbutton.x = x;
            event.xbutton.y = y;
            QRect frame = Geometry(m_window);
            event.xbutton.x_root = frame.x() + x;
            event.xbutton.y_root = frame.y() + y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent(m_display, m_window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
            XFlush(m_display);
            QThread::msleep(60);
        }
    }

    void Key(KeySym keysym, unsigned modifiers = 0)
    {
        for (int type : {KeyPress, KeyRelease}) {
            XEvent event{};
            event.xkey.type = type;
            event.xkey.display = m_display;
            event.xkey.window = m_window;
            event.xkey.root = DefaultRootWindow(m_display);
            event.xkey.keycode = XKeysymToKeycode(m_display, keysym);
            event.xkey.state = modifiers;
            event.xkey.same_screen = True;
            event.xkey.time = CurrentTime;
            XSendEvent(m_display, m_window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
            XFlush(m_display);
            QThread::msleep(60);
        }
        Settle();
    }

    // The window's rectangle on the screen, with the window manager's frame around it.
    QRect Geometry(Window window) const
    {
        Window top = window, root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        while (XQueryTree(m_display, top, &root, &parent, &children, &count)) {
            if (children)
                XFree(children);
            if (parent == root || parent == 0)
                break;
            top = parent;
        }
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, top, &attributes);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(m_display, top, root, 0, 0, &x, &y, &child);
        return QRect(x, y, attributes.width + 2 * attributes.border_width,
                     attributes.height + 2 * attributes.border_width);
    }

    Window ActiveWindow() const
    {
        const Atom active = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window window = 0;
        if (XGetWindowProperty(m_display, DefaultRootWindow(m_display), active, 0, 1, False, XA_WINDOW, &type, &format,
                               &count, &after, &data) == Success &&
            data) {
            if (count == 1)
                window = *reinterpret_cast<Window*>(data);
            XFree(data);
        }
        return window;
    }

    void Close()
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = m_window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = long(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, m_window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    Display* XDisplay() const { return m_display; }

private:
    Display* m_display;
    Window m_window;
};

bool Save(const QRect& area, const QString& file)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect clipped = area.intersected(screen->geometry());
    const QPixmap shot = screen->grabWindow(0, clipped.x(), clipped.y(), clipped.width(), clipped.height());
    if (shot.isNull() || !shot.save(file)) {
        std::fprintf(stderr, "kestrone-window-shots: cannot save %s\n", qPrintable(file));
        return false;
    }
    std::printf("%s\n", qPrintable(file));
    return true;
}

// Saves the window that is active above the main window (a dialog, the settings sheet) and
// gives it back, or 0 when the main window itself is active.
Window SaveActive(Driver& driver, Window mainWindow, const QString& file)
{
    const Window active = driver.ActiveWindow();
    if (!active || active == mainWindow) {
        std::fprintf(stderr, "kestrone-window-shots: no dialog open for %s\n", qPrintable(file));
        return 0;
    }
    return Save(driver.Geometry(active), file) ? active : 0;
}

// Saves the dialog that is active above the main window and closes it with Escape.
bool SaveDialog(Driver& driver, Window mainWindow, const QString& file)
{
    const Window dialog = SaveActive(driver, mainWindow, file);
    if (dialog) {
        Driver(driver.XDisplay(), dialog).Key(XK_Escape);
        Settle();
    }
    return dialog != 0;
}

// Opens a command of the Tools menu with the keys a person uses: the menu bar's first title is
// clicked, Right twice reaches Tools (opened on its first item, Timeout), then `keys`.
void ToolsCommand(Driver& driver, std::initializer_list<KeySym> keys)
{
    driver.Click(20, 10);
    Settle();
    for (KeySym key : {XK_Right, XK_Right})
        driver.Key(key);
    for (KeySym key : keys)
        driver.Key(key);
    Settle();
}

// Opens the settings sheet of the first device in the list: a click below the rows gives the
// device list the focus without selecting a row, Down and Home make the first row the current one
// whether or not the list had one, Space selects it (a list of one row has not moved), and Enter
// opens the sheet, which reads the device's settings first.
// Gives back the sheet, or 0 when none opened.
Window OpenFirstDevice(Driver& driver, Window mainWindow, const QRect& frame)
{
    driver.Click(frame.width() - 60, frame.height() - 80);
    Settle();
    driver.Key(XK_Down);
    driver.Key(XK_Home);
    driver.Key(XK_space);
    driver.Key(XK_Return);
    for (int i = 0; i < 4; ++i)
        Settle();
    const Window sheet = driver.ActiveWindow();
    return sheet && sheet != mainWindow ? sheet : 0;
}

// The manual's pictures of the wireless device's sheet. The path tree gets the focus from a click
// below its items; Home, Down, Down choose Wireless LAN (under Connections, after Wired LAN).
bool SaveWirelessSheet(Driver& driver, Window mainWindow, const QRect& frame, const QString& folder)
{
    driver.Click(40, frame.height() - 80);
    Settle();
    for (KeySym key : {XK_Home, XK_Down, XK_Down})
        driver.Key(key);
    Window sheet = OpenFirstDevice(driver, mainWindow, frame);
    if (!sheet) {
        std::fprintf(stderr, "kestrone-window-shots: no settings sheet for the wireless device\n");
        return false;
    }
    // The sheet opens on the printer page with the focus on the tabs; Ctrl+Tab turns the pages.
    Driver pages(driver.XDisplay(), sheet);
    bool saved = SaveActive(driver, mainWindow, folder + "/page-printer.png") != 0;
    pages.Key(XK_Tab, ControlMask);
    saved = SaveActive(driver, mainWindow, folder + "/page-print-server.png") != 0 && saved;
    pages.Key(XK_Tab, ControlMask);
    pages.Key(XK_Tab, ControlMask);
    saved = SaveActive(driver, mainWindow, folder + "/page-wireless.png") != 0 && saved;
    // Tab from the tabs: the communication mode, then Details, which Space presses.
    pages.Key(XK_Tab);
    pages.Key(XK_Tab);
    pages.Key(XK_space);
    Settle();
    saved = SaveDialog(driver, mainWindow, folder + "/wireless-details.png") && saved;

    // The password dialogs: Shift+Tab twice from Details back to the tabs, Left to the printer
    // page, Tab into the location, a letter typed at its end, Enter for OK and again for Yes to
    // the question, so the password dialog asks.
    for (int i = 0; i < 2; ++i)
        pages.Key(XK_Tab, ShiftMask);
    for (int i = 0; i < 3; ++i)
        pages.Key(XK_Left);
    Driver location(driver.XDisplay(), sheet);
    for (KeySym key : {XK_Tab, XK_End, XK_x, XK_Return})
        location.Key(key);
    Driver(driver.XDisplay(), driver.ActiveWindow()).Key(XK_Return);
    Settle();
    const Window password = SaveActive(driver, mainWindow, folder + "/password.png");
    saved = password != 0 && saved;
    if (password) {
        // The password box, then Change Password, which Space presses.
        Driver(driver.XDisplay(), password).Key(XK_Tab);
        Driver(driver.XDisplay(), password).Key(XK_space);
        Settle();
        saved = SaveDialog(driver, mainWindow, folder + "/change-password.png") && saved;
        Driver(driver.XDisplay(), password).Key(XK_Escape);  // back to the sheet, nothing sent
        Settle();
    }
    // The sheet again, its location as the device holds it: the letter is taken back, and a
    // question about discarding, should it come, is answered with its default, Yes.
    Driver(driver.XDisplay(), sheet).Key(XK_BackSpace);
    Driver(driver.XDisplay(), sheet).Key(XK_Escape);
    Settle();
    if (const Window left = driver.ActiveWindow(); left && left != mainWindow) {
        Driver(driver.XDisplay(), left).Key(XK_Return);
        Settle();
    }
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool manual = argc > 1 && std::string(argv[1]) == "--manual";
    if (manual) {
        --argc;
        ++argv;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrone-window-shots [--manual] FOLDER [TITLE]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const std::string title = argc > 2 ? argv[2] : "Kestrone Ver.3.30";

    const platform::X11Windows windows(true);
    platform::WindowHandle found = 0;
    for (int i = 0; i < kWaitForWindowSeconds * 10 && !found; ++i) {
        found = windows.FindTopLevelWindow(title);
        if (!found)
            QThread::msleep(100);
    }
    if (!found) {
        std::fprintf(stderr, "kestrone-window-shots: no window titled \"%s\"\n", title.c_str());
        return 1;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window mainWindow = Window(found);
    Driver driver(display, mainWindow);
    windows.Activate(found);
    Settle();
    Settle();  // the first search and the firewall check have answered

    bool saved = Save(driver.Geometry(mainWindow), folder + "/main.png");

    // The View menu with the language submenu: the first menu title, then the keys a person uses
    // (a menu opened from the keyboard starts on its first item).
    driver.Click(20, 10);
    Settle();
    for (KeySym key : {XK_Right, XK_Down, XK_Right})
        driver.Key(key);
    const QRect frame = driver.Geometry(mainWindow);
    saved = Save(frame.adjusted(0, 0, 360, 120), folder + "/menu.png") && saved;
    for (int i = 0; i < 3; ++i)
        driver.Key(XK_Escape);

    // Help, About.
    driver.Click(20, 10);
    Settle();
    for (KeySym key : {XK_Right, XK_Right, XK_Right, XK_Return})
        driver.Key(key);
    Settle();
    const Window about = driver.ActiveWindow();
    if (about && about != mainWindow)
        saved = Save(driver.Geometry(about), folder + "/about.png") && saved;
    else
        saved = Save(frame, folder + "/about.png") && false;
    Driver(display, about ? about : mainWindow).Key(XK_Escape);

    // Tools, Search Options, IP Search.
    ToolsCommand(driver, {XK_Down, XK_Down, XK_Right, XK_Return});
    saved = SaveDialog(driver, mainWindow, folder + "/ip-search.png") && saved;

    // The TCP/IP page, the third: Ctrl+Tab twice from the printer page.
    if (const Window sheet = OpenFirstDevice(driver, mainWindow, frame)) {
        for (int i = 0; i < 2; ++i)
            Driver(display, sheet).Key(XK_Tab, ControlMask);
    }
    saved = SaveDialog(driver, mainWindow, folder + "/tcpip.png") && saved;

    if (manual) {
        // Tools, Search Paths, with the serial port ticked (Tab from the wired LAN past the
        // wireless LAN and USB): OK searches it too, and Serial Search, which is offered only
        // while the serial port is searched, opens from Tools, Search Options.
        ToolsCommand(driver, {XK_Down, XK_Return});
        if (const Window paths = driver.ActiveWindow(); paths && paths != mainWindow) {
            for (KeySym key : {XK_Tab, XK_Tab, XK_Tab, XK_space})
                Driver(display, paths).Key(key);
        }
        const Window paths = SaveActive(driver, mainWindow, folder + "/search-paths.png");
        saved = paths != 0 && saved;
        if (paths)
            Driver(display, paths).Key(XK_Return);
        for (int i = 0; i < 4; ++i)
            Settle();
        ToolsCommand(driver, {XK_Down, XK_Down, XK_Right, XK_Down, XK_Return});
        saved = SaveDialog(driver, mainWindow, folder + "/serial-search.png") && saved;
        saved = SaveWirelessSheet(driver, mainWindow, frame, folder) && saved;
    }

    driver.Close();
    XCloseDisplay(display);
    return saved ? 0 : 1;
}
