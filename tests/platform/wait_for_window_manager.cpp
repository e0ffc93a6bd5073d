// wait-for-window-manager [SECONDS]: returns once the window manager on $DISPLAY manages windows
// (exit 0), or after SECONDS (default 20) without one (exit 1). The scripts that start a window
// manager on a private X server run it before they start a program whose window they picture.
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "WindowManagerReady.h"

int main(int argc, char** argv)
{
    const char* display = std::getenv("DISPLAY");
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    if (!display || seconds <= 0) {
        std::fprintf(stderr, "usage: DISPLAY=:N wait-for-window-manager [SECONDS]\n");
        return 2;
    }
    if (WindowManagerManagesWindows(display, std::chrono::steady_clock::now() + std::chrono::seconds(seconds)))
        return 0;
    std::fprintf(stderr, "wait-for-window-manager: no window manager manages windows on %s\n", display);
    return 1;
}
