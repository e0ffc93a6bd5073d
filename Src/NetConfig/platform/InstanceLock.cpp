#include "platform/InstanceLock.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kMaxNameBytes = 200;

bool IsUsableRuntimeDir(const std::string& path)
{
    if (path.empty() || path.front() != '/') {
        errno = EINVAL;
        return false;
    }
    return IsPrivateFolder(path);
}

// "<parent>/kestrone-<uid>": made 0700 when missing; refused when it is a link, not a folder
// or someone else's. Checked through a descriptor opened without following a link, so what
// was checked is the folder itself; in a sticky /tmp nobody else can swap it afterwards.
std::string FallbackFolder(const std::string& parent)
{
    if (parent.empty()) {
        errno = EINVAL;
        return {};
    }
    const uid_t uid = ::geteuid();
    const std::string path = parent + "/kestrone-" + std::to_string(uid);
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};  // ELOOP for a planted link, ENOTDIR for a planted file
    struct stat st {};
    bool usable = ::fstat(fd, &st) == 0;
    if (usable && st.st_uid != uid) {
        errno = EPERM;
        usable = false;
    }
    if (usable && (st.st_mode & 077) != 0 && ::fchmod(fd, 0700) != 0)
        usable = false;
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return usable ? path : std::string();
}

bool IsValidLockName(std::string_view name)
{
    return !name.empty() && name.size() <= kMaxNameBytes && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace

bool IsPrivateFolder(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    if (st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        errno = EPERM;
        return false;
    }
    return true;
}

std::string PrivateRuntimeFolder(const std::string& xdgRuntimeDir, const std::string& fallbackParent)
{
    if (IsUsableRuntimeDir(xdgRuntimeDir))
        return xdgRuntimeDir;
    return FallbackFolder(fallbackParent);
}

std::string PrivateRuntimeFolder()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    return PrivateRuntimeFolder(xdg ? xdg : "", "/tmp");
}

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : m_fd(other.m_fd), m_error(other.m_error), m_path(std::move(other.m_path))
{
    other.m_fd = -1;
}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept
{
    if (this != &other) {
        Release();
        m_fd = other.m_fd;
        m_error = other.m_error;
        m_path = std::move(other.m_path);
        other.m_fd = -1;
    }
    return *this;
}

void InstanceLock::Release()
{
    if (m_fd >= 0) {
        ::close(m_fd);  // closing the only descriptor of the open file gives the flock back
        m_fd = -1;
    }
}

InstanceLockResult InstanceLock::Acquire(const std::string& name)
{
    const std::string folder = PrivateRuntimeFolder();
    if (folder.empty()) {
        Release();
        m_error = errno ? errno : ENOENT;
        m_path.clear();
        return InstanceLockResult::Failed;
    }
    return Acquire(name, folder);
}

InstanceLockResult InstanceLock::Acquire(const std::string& name, const std::string& folder)
{
    Release();
    m_error = 0;
    m_path.clear();
    if (!IsValidLockName(name) || folder.empty()) {
        m_error = EINVAL;
        return InstanceLockResult::Failed;
    }
    m_path = folder + "/" + name + ".lock";

    // O_NOFOLLOW: a link planted in place of the lock file is refused, never followed.
    // O_NONBLOCK: a FIFO planted there cannot make the open wait.
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0600);
    if (fd < 0) {
        m_error = errno;
        return InstanceLockResult::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        m_error = errno;
        ::close(fd);
        return InstanceLockResult::Failed;
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        m_error = EPERM;
        ::close(fd);
        return InstanceLockResult::Failed;
    }
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int lockErrno = errno;
        ::close(fd);
        if (lockErrno == EWOULDBLOCK)
            return InstanceLockResult::AlreadyHeld;
        m_error = lockErrno;
        return InstanceLockResult::Failed;
    }
    m_fd = fd;

    // The holder's pid, for a person looking at the folder; nobody relies on it.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (::ftruncate(fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    return InstanceLockResult::Acquired;
}

}  // namespace platform
