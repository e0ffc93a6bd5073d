// A private X server (Xvfb) with an EWMH window manager (openbox) for tests that need a real
// display: Xvfb picks a free display number itself and reports it (-displayfd), the window
// manager is ready once it has announced itself on the root window, and both are stopped by
// their pids when the session ends.
#pragma once

#include <string>

#include <sys/types.h>

class XvfbSession {
public:
    XvfbSession() = default;
    ~XvfbSession();  // stops the window manager, then the server
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    // Starts Xvfb and, when withWindowManager, openbox on it. False with Error() telling why;
    // MissingPrograms() tells whether the reason is that a program is not installed.
    bool Start(bool withWindowManager = true);

    const std::string& Display() const { return m_display; }  // ":N"
    const std::string& Error() const { return m_error; }
    bool MissingPrograms() const { return m_missing; }

private:
    bool StartServer();
    bool StartWindowManager();
    static void Stop(pid_t& pid);

    pid_t m_server = -1;
    pid_t m_windowManager = -1;
    std::string m_display;
    std::string m_folder;  // the window manager's XDG cache and configuration folder
    std::string m_error;
    bool m_missing = false;
};
