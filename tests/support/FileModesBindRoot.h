// File modes that bind root as well while the object exists: the calling thread gives up
// the capabilities that let root read and search any folder (it keeps them in its permitted
// set and takes them back at the end). Tests use it to see how an unreadable folder is
// handled when they run as root.
#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

class FileModesBindRoot {
public:
    FileModesBindRoot()
    {
        m_read = ::syscall(SYS_capget, &m_header, m_saved) == 0;
        if (!m_read)
            return;
        __user_cap_data_struct reduced[_LINUX_CAPABILITY_U32S_3];
        for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i)
            reduced[i] = m_saved[i];
        reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, reduced) == 0;
    }
    ~FileModesBindRoot()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    FileModesBindRoot(const FileModesBindRoot&) = delete;
    FileModesBindRoot& operator=(const FileModesBindRoot&) = delete;

    // False when the capabilities could not be read or changed.
    bool active() const { return m_active; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[_LINUX_CAPABILITY_U32S_3]{};
    bool m_read = false;
    bool m_active = false;
};

}  // namespace testsupport
