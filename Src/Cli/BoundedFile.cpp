/*
 * Reads input named on the command line into a caller's string, never keeping more than a byte
 * limit allows. The whole-input readers ask for one byte beyond the limit, which tells an input
 * that just fits from one that is too long, while the line reader works byte by byte. The string
 * may hold a secret, so its old contents are wiped before a read and partial contents are wiped
 * when the read fails.
 */
#include "Cli/BoundedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>

#include "platform/SecretMemory.h"

using kestrone::WipeSecret;

namespace cli {
namespace {

std::string TooLong(const std::string& name, size_t limit)
{
    return name + " is longer than " + LimitText(limit) + ", more than such a file holds";
}

// Closes the descriptor when it goes.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    // A copy would close the same descriptor twice, the second time perhaps after its number was
    // reused.
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

}  // namespace

std::string LimitText(size_t limit)
{
    // Picks the largest unit that divides evenly, so no rounding occurs: 4096 gives "4 KiB",
    // 1572864 gives "1536 KiB", 1000 gives "1000 bytes".
    if (limit >= (1u << 20) && limit % (1u << 20) == 0)
        return std::to_string(limit >> 20) + " MiB";
    if (limit >= 1024 && limit % 1024 == 0)
        return std::to_string(limit >> 10) + " KiB";
    return std::to_string(limit) + " bytes";
}

bool ReadBoundedFile(const std::string& path, size_t limit, std::string& text, std::string& error, bool* othersMayRead)
{
    // Non-blocking open, so a FIFO without a writer does not hang the open; reads block again.
    const FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || fstat(fd.get(), &st) != 0) {
        error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    // A read-only open of a directory succeeds, so it is refused here.
    if (S_ISDIR(st.st_mode)) {
        error = "cannot read " + path + ": " + strerror(EISDIR);
        return false;
    }
    // With the flag left on, a pipe whose writer has sent nothing yet would fail with EAGAIN
    // instead of waiting.
    fcntl(fd.get(), F_SETFL, fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    if (othersMayRead)
        *othersMayRead = (st.st_mode & (S_IRGRP | S_IROTH)) != 0;
    // A regular file says its length: a long one is refused without reading it.
    if (S_ISREG(st.st_mode) && uint64_t(st.st_size) > limit) {
        error = TooLong(path, limit);
        return false;
    }
    // Wiped before the resize, which may free the old buffer with its contents still in it.
    WipeSecret(text);
    text.resize(limit + 1);
    size_t have = 0;
    // Pipes deliver short reads, so reading goes on until the end or the extra byte. With a limit
    // of 4096, a file of 4096 bytes stops at the zero read, one of 4097 leaves `have` above the
    // limit.
    while (have <= limit) {
        const ssize_t n = read(fd.get(), text.data() + have, limit + 1 - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "cannot read " + path + ": " + strerror(errno);
            WipeSecret(text);
            return false;
        }
        if (n == 0)
            break;
        have += size_t(n);
    }
    // Catches what the length check above cannot: pipes, devices and files that grew after fstat.
    if (have > limit) {
        error = TooLong(path, limit);
        WipeSecret(text);
        return false;
    }
    // Shrinks without a new buffer, so no copy of the contents is left behind.
    text.resize(have);
    return true;
}

bool ReadBoundedStream(std::istream& in, const std::string& name, size_t limit, std::string& text, std::string& error)
{
    WipeSecret(text);
    text.resize(limit + 1);
    in.read(text.data(), std::streamsize(limit + 1));
    const size_t have = size_t(in.gcount());
    if (have > limit) {
        error = TooLong(name, limit);
        WipeSecret(text);
        return false;
    }
    // A short read sets eofbit and failbit as a matter of course, so only badbit counts as an
    // error.
    if (in.bad()) {
        error = "cannot read " + name;
        WipeSecret(text);
        return false;
    }
    text.resize(have);
    return true;
}

bool ReadBoundedLine(std::istream& in, size_t limit, std::string& line, bool& tooLong)
{
    tooLong = false;
    WipeSecret(line);
    // Reserved in full up front: growing in push_back would leave unwiped copies of the line in
    // freed buffers.
    line.reserve(limit + 1);
    for (;;) {
        const int c = in.get();
        if (c == std::char_traits<char>::eof()) {
            if (line.empty())
                return false;
            break;
        }
        if (c == '\n')
            break;
        // One byte over the limit is let in, since it may be the CR of a CR LF. With a limit of 8,
        // eight bytes and a CR pass, while nine other bytes are refused after the loop. On refusal
        // the rest of the line stays in the stream.
        if (line.size() > limit) {
            tooLong = true;
            WipeSecret(line);
            return false;
        }
        line.push_back(char(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if (line.size() > limit) {
        tooLong = true;
        WipeSecret(line);
        return false;
    }
    return true;
}

}  // namespace cli
