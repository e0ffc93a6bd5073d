// kestrone-window-shots: takes the demo's pictures of a running KestroneCfg on an X display, as a
// person would see them: the main window, its View menu with the language submenu open, the
// About box, the IP search options (Tools > Search Options > IP Search) and the settings sheet's
// TCP/IP page opened on the first device of the list. It finds the window by its title, drives it
// with the mouse and the keyboard (events sent to the window, so no input extension is needed),
// saves main.png, menu.png, about.png, ip-search.png and tcpip.png in the folder given, and closes
// the window as its close button would, so the program saves its settings and ends.
//
//   kestrone-window-shots FOLDER [TITLE]      (TITLE defaults to "Kestrone Ver.3.30")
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
#include <string>

#include "X11Windows.h"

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
        return QRect(x, y, attributes.width + 2 * attributes.border_width, attributes.height + 2 * attributes.border_width);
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
                               &count, &after, &data) == Success && data) {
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

// Saves the dialog that is active above the main window and closes it with Escape.
bool SaveDialog(Driver& driver, Window main, const QString& file)
{
    const Window dialog = driver.ActiveWindow();
    if (!dialog || dialog == main) {
        std::fprintf(stderr, "kestrone-window-shots: no dialog open for %s\n", qPrintable(file));
        return false;
    }
    const bool saved = Save(driver.Geometry(dialog), file);
    Driver(driver.XDisplay(), dialog).Key(XK_Escape);
    Settle();
    return saved;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: kestrone-window-shots FOLDER [TITLE]\n");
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
    Driver driver(display, Window(found));
    windows.Activate(found);
    Settle();
    Settle();  // the first search and the firewall check have answered

    bool saved = Save(driver.Geometry(Window(found)), folder + "/main.png");

    // The View menu with the language submenu: the first menu title, then the keys a person uses
    // (a menu opened from the keyboard starts on its first item).
    driver.Click(20, 10);
    Settle();
    for (KeySym key : {XK_Right, XK_Down, XK_Right})
        driver.Key(key);
    const QRect frame = driver.Geometry(Window(found));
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
    if (about && about != Window(found))
        saved = Save(driver.Geometry(about), folder + "/about.png") && saved;
    else
        saved = Save(frame, folder + "/about.png") && false;
    Driver(display, about ? about : Window(found)).Key(XK_Escape);

    // Tools, Search Options, IP Search.
    driver.Click(20, 10);
    Settle();
    for (KeySym key : {XK_Right, XK_Right, XK_Down, XK_Down, XK_Right, XK_Return})
        driver.Key(key);
    Settle();
    saved = SaveDialog(driver, Window(found), folder + "/ip-search.png") && saved;

    // The settings sheet of the list's first device: a click below the rows gives the device list
    // the focus without selecting a row, Down and Home select the first row whether or not the
    // list had a current row (the lab's wired LAN has two devices), and Enter opens the sheet,
    // which reads the device's settings first; Ctrl+Tab twice turns to the third page, TCP/IP.
    driver.Click(frame.width() - 60, frame.height() - 80);
    Settle();
    driver.Key(XK_Down);
    driver.Key(XK_Home);
    driver.Key(XK_Return);
    for (int i = 0; i < 4; ++i)
        Settle();
    const Window sheet = driver.ActiveWindow();
    if (sheet && sheet != Window(found)) {
        for (int i = 0; i < 2; ++i)
            Driver(display, sheet).Key(XK_Tab, ControlMask);
    }
    saved = SaveDialog(driver, Window(found), folder + "/tcpip.png") && saved;

    driver.Close();
    XCloseDisplay(display);
    return saved ? 0 : 1;
}
