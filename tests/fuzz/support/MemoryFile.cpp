/*
 * Holds one anonymous memory file per object; its path goes through this process's descriptor
 * table, so it opens only while the object lives.
 */
#include "MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "FuzzReport.h"

namespace fuzz {

MemoryFile::MemoryFile() : m_fd(memfd_create("fuzz-input", MFD_CLOEXEC))
{
    if (m_fd < 0)
        Fail("memfd_create: " + std::string(strerror(errno)));
    m_path = "/proc/self/fd/" + std::to_string(m_fd);
}

MemoryFile::~MemoryFile() { close(m_fd); }

void MemoryFile::Write(const uint8_t* data, size_t size)
{
    // Emptied first, so a shorter input keeps no tail of the one before it.
    if (ftruncate(m_fd, 0) != 0)
        Fail("ftruncate: " + std::string(strerror(errno)));
    for (size_t done = 0; done < size;) {
        const ssize_t n = pwrite(m_fd, data + done, size - done, off_t(done));
        if (n <= 0)
            Fail("pwrite: " + std::string(strerror(errno)));
        done += size_t(n);
    }
}

}  // namespace fuzz
