// Named instance locks: the program's single-instance rule and its two sibling tools' names
// ("KestroneCfg", "Toleko", "Brevan"). A lock is a file "<name>.lock" in the user's private
// runtime folder, held with an exclusive flock for as long as the InstanceLock object lives.
// The kernel drops the lock when the process ends, however it ends, so a crash never leaves a
// stale lock behind. The file itself stays (removing it would let a late opener lock an
// unlinked file); it holds the holder's process id as text, for diagnostics only.
//
// Every call is made on one thread (the user-interface thread); nothing here is shared.
#pragma once

#include <string>

namespace platform {

// The user's private folder for locks and sockets, without a trailing slash:
// - $XDG_RUNTIME_DIR when it is set, absolute, a folder owned by this user and not writable
//   by group or others (a link to such a folder is accepted, as session managers make them);
// - else "/tmp/kestrone-<uid>", created with mode 0700 when missing; it must be a real folder
//   (not a link), owned by this user, and is set to mode 0700 when it is looser.
// Empty, with errno set, when neither is usable (for example a folder of that name planted
// by another user).
std::string PrivateRuntimeFolder();

// The same rule with the two inputs given: xdgRuntimeDir as $XDG_RUNTIME_DIR would be (empty
// for unset), fallbackParent the folder that receives "kestrone-<uid>" (normally "/tmp").
std::string PrivateRuntimeFolder(const std::string& xdgRuntimeDir, const std::string& fallbackParent);

// True when path names a folder (followed if it is a link) owned by this user that neither
// group nor others may write: what the instance channel checks before it trusts a socket there.
bool IsPrivateFolder(const std::string& path);

enum class InstanceLockResult {
    Acquired,     // this object holds the lock now
    AlreadyHeld,  // another holder (normally another process) has it
    Failed,       // no usable folder, a bad name, a planted link or another system error
};

class InstanceLock {
public:
    InstanceLock() = default;
    ~InstanceLock();  // releases the lock
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock `name` in PrivateRuntimeFolder() without waiting. Releases any lock this
    // object held before. A name must be non-empty, at most 200 bytes, and hold no "/" and no
    // NUL, and may not be "." or "..": anything else fails with EINVAL.
    InstanceLockResult Acquire(const std::string& name);

    // The same in the given folder (tests, and callers that chose their folder themselves).
    // The folder is used as it is; only the lock file is checked (opened without following a
    // link, must be a regular file owned by this user).
    InstanceLockResult Acquire(const std::string& name, const std::string& folder);

    bool IsHeld() const { return m_fd >= 0; }

    // Gives the lock back (the object can acquire again). Does nothing when none is held.
    void Release();

    // The lock file's path of the last Acquire (empty when it had no folder), and the errno of
    // its failure (0 after Acquired or AlreadyHeld).
    const std::string& Path() const { return m_path; }
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
    std::string m_path;
};

}  // namespace platform
