/*
 * Tells when a window manager has taken over by mapping a small probe window and looking for it in
 * the client list on the root window. The probe is mapped anew every 200 ms and the list is read
 * every 10 ms in between, until the probe appears or the deadline passes.
 */
#include "WindowManagerReady.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <thread>

namespace {

bool ListsClient(Display* connection, Window window)
{
    // True means the atom is not created: None says that nobody on this server has named the
    // property yet.
    const Atom clientList = ::XInternAtom(connection, "_NET_CLIENT_LIST", True);
    if (clientList == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    // Xlib delivers format 32 items as longs whatever their width, hence the cast below.
    if (::XGetWindowProperty(connection, DefaultRootWindow(connection), clientList, 0, 1024, False, XA_WINDOW, &type,
                             &format, &items, &after, &data) == Success &&
        format == 32)
        for (unsigned long i = 0; i < items; ++i)
            listed = listed || reinterpret_cast<unsigned long*>(data)[i] == window;
    if (data)
        ::XFree(data);
    return listed;
}

}  // namespace

bool WindowManagerManagesWindows(const std::string& display, std::chrono::steady_clock::time_point deadline)
{
    Display* connection = ::XOpenDisplay(display.c_str());
    if (!connection)
        return false;
    const Window probe = ::XCreateSimpleWindow(connection, DefaultRootWindow(connection), 0, 0, 10, 10, 0, 0, 0);
    bool managed = false;
    while (!managed && std::chrono::steady_clock::now() < deadline) {
        ::XUnmapWindow(connection, probe);
        ::XMapWindow(connection, probe);
        ::XSync(connection, False);
        const auto retry = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!(managed = ListsClient(connection, probe)) && std::chrono::steady_clock::now() < retry)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::XDestroyWindow(connection, probe);
    ::XCloseDisplay(connection);
    return managed;
}
