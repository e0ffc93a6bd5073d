// Notices that another program tried to take an instance lock that this process holds: to try
// it, a program opens the lock file, and the kernel reports the opening (inotify). Where
// windows cannot be looked up by their title (Wayland), this is how a sibling tool that was
// started beside the running program, and refused, shows itself.
//
// Every call is made on one thread (the user-interface thread); nothing here is shared.
#pragma once

#include <string>
#include <vector>

namespace platform {

class InstanceLockWatch {
public:
    InstanceLockWatch() = default;
    ~InstanceLockWatch();
    InstanceLockWatch(const InstanceLockWatch&) = delete;
    InstanceLockWatch& operator=(const InstanceLockWatch&) = delete;

    // Starts watching the lock files (InstanceLock::Path of the locks held), replacing any
    // earlier watch. Openings before this call are not counted, this process's own
    // acquisitions among them. False, with nothing watched, when the system refuses.
    bool Watch(const std::vector<std::string>& lockFiles);

    // How many times a watched file was opened since the last call; never waits.
    int TakeOpenings();

private:
    void Stop();

    int m_fd = -1;
};

}  // namespace platform
