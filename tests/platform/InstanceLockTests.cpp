/*
 * Checks named locks that live as files in a folder: who gets one, how long it lasts, which names
 * and planted files are refused, and which runtime folder is chosen. Each test works in a
 * temporary directory of its own, passed as the folder or set as XDG_RUNTIME_DIR. Where a second
 * process matters, the test forks a child and reaps it with waitpid before checking what depends
 * on its end. Openings are counted only from the call to Watch, so locks the test itself holds are
 * taken before it.
 */
#include "platform/InstanceLock.h"
#include "platform/InstanceLockWatch.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::InstanceLock;
using platform::InstanceLockResult;

namespace {

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this buffer, so it has to be a writable array. The
        // directory it makes has mode 0700, which lets m_dir itself serve as a private runtime
        // folder.
        char pattern[] = "/tmp/kestrone-lock-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // lstat describes the entry itself and not what a link points to. The mask drops the file type
    // but keeps the setuid, setgid and sticky bits, so a comparison with 0700 also requires those
    // to be clear.
    static mode_t ModeOf(const fs::path& path)
    {
        struct stat st {};
        EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
        return st.st_mode & 07777;
    }

    fs::path m_dir;
};

// A child process that takes the lock, says so through a pipe and holds it until killed.
pid_t StartHolder(const std::string& name, const std::string& folder)
{
    // The pipe makes the parent wait until the child has tried the lock; without it the test could
    // try first and win.
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        InstanceLock lock;
        const char answer = lock.Acquire(name, folder) == InstanceLockResult::Acquired ? 'A' : 'F';
        [[maybe_unused]] ssize_t n = ::write(ready[1], &answer, 1);
        // The child must not return into the test code, and its lock is not released by a
        // destructor: only the signal ends it.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    // The parent has closed its own writing end by now. If the child dies before it answers, read
    // therefore returns 0 and the start fails instead of hanging.
    const bool ok = pid > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'A';
    ::close(ready[0]);
    // A child that could not take the lock is waiting in pause, so it has to be killed and reaped
    // here. On success that duty passes to the caller.
    if (!ok && pid > 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST_F(InstanceLockTest, AnotherProcessHoldsTheLockUntilItEnds)
{
    const pid_t holder = StartHolder("KestroneCfg", m_dir);
    ASSERT_GT(holder, 0);

    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("KestroneCfg", m_dir), InstanceLockResult::AlreadyHeld);
    EXPECT_FALSE(lock.IsHeld());
    // The other names are free: each name is a lock of its own.
    InstanceLock sibling;
    EXPECT_EQ(sibling.Acquire("Toleko", m_dir), InstanceLockResult::Acquired);

    // However the holder ends (here: killed), the kernel gives the lock back.
    ::kill(holder, SIGKILL);
    // kill only sends the signal. Waiting for the child's end makes sure its files are closed
    // before the lock is tried again.
    ASSERT_EQ(::waitpid(holder, nullptr, 0), holder);
    EXPECT_EQ(lock.Acquire("KestroneCfg", m_dir), InstanceLockResult::Acquired);
    EXPECT_TRUE(lock.IsHeld());
    EXPECT_EQ(lock.Path(), (m_dir / "KestroneCfg.lock").string());
    // The file outlives the killed holder, so its number has to be replaced by that of the new
    // one.
    std::ifstream pidFile(lock.Path());
    pid_t written = 0;
    pidFile >> written;
    EXPECT_EQ(written, ::getpid());
}

// A program that tries a held lock shows itself by opening the lock file: each try counts
// once, in this process or another; the holder's own taking before the watch does not.
TEST_F(InstanceLockTest, TriesOfAHeldLockAreSeen)
{
    InstanceLock toleko, brevan;
    ASSERT_EQ(toleko.Acquire("Toleko", m_dir), InstanceLockResult::Acquired);
    ASSERT_EQ(brevan.Acquire("Brevan", m_dir), InstanceLockResult::Acquired);
    platform::InstanceLockWatch watch;
    ASSERT_TRUE(watch.Watch({toleko.Path(), brevan.Path()}));
    EXPECT_EQ(watch.TakeOpenings(), 0) << "the holder's own acquisitions came before the watch";

    InstanceLock sibling;
    EXPECT_EQ(sibling.Acquire("Toleko", m_dir), InstanceLockResult::AlreadyHeld);
    EXPECT_EQ(watch.TakeOpenings(), 1);
    EXPECT_EQ(watch.TakeOpenings(), 0) << "each try is told once";

    // Failures of test macros in a child would not reach the parent's results, so the outcome
    // travels as the exit status: 0 for AlreadyHeld. _exit skips the exit handlers and buffered
    // output copied from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        InstanceLock other;
        ::_exit(other.Acquire("Brevan", m_dir) == InstanceLockResult::AlreadyHeld ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(watch.TakeOpenings(), 1) << "a try by another process";

    EXPECT_FALSE(watch.Watch({(m_dir / "missing.lock").string()})) << "a lock file that is not there";
    EXPECT_EQ(watch.TakeOpenings(), 0);
}

TEST_F(InstanceLockTest, HeldUntilReleasedOrDestroyed)
{
    InstanceLock first;
    ASSERT_EQ(first.Acquire("Brevan", m_dir), InstanceLockResult::Acquired);
    {
        InstanceLock second;
        EXPECT_EQ(second.Acquire("Brevan", m_dir), InstanceLockResult::AlreadyHeld);
    }
    InstanceLock moved = std::move(first);
    EXPECT_FALSE(first.IsHeld());
    // This also shows that the failed second lock, destroyed above, did not free a lock it never
    // held.
    InstanceLock probe;
    EXPECT_EQ(probe.Acquire("Brevan", m_dir), InstanceLockResult::AlreadyHeld);  // the move kept it
    moved.Release();
    EXPECT_EQ(probe.Acquire("Brevan", m_dir), InstanceLockResult::Acquired);
}

TEST_F(InstanceLockTest, PlantedLinksAndOtherFilesAreRefusedNeverFollowed)
{
    const fs::path victim = m_dir / "victim";
    std::ofstream(victim) << "keep me";
    fs::create_symlink(victim, m_dir / "KestroneCfg.lock");
    fs::create_symlink(m_dir / "absent", m_dir / "Toleko.lock");
    // Opening a FIFO in the ordinary way waits for the other end, which would hang a program at
    // its start.
    ASSERT_EQ(::mkfifo((m_dir / "Brevan.lock").c_str(), 0600), 0);

    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("KestroneCfg", m_dir), InstanceLockResult::Failed);
    // ELOOP is what open reports when it is told not to follow links and the last part of the path
    // is one.
    EXPECT_EQ(lock.Error(), ELOOP);
    EXPECT_EQ(lock.Acquire("Toleko", m_dir), InstanceLockResult::Failed);
    EXPECT_FALSE(fs::exists(m_dir / "absent"));                            // a dangling link does not create its target
    EXPECT_EQ(lock.Acquire("Brevan", m_dir), InstanceLockResult::Failed);  // and a FIFO does not block
    EXPECT_EQ(lock.Error(), EPERM);

    // Taking a lock writes the process number into its file, so a followed link would have cost
    // this file its text.
    std::ifstream in(victim);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}

TEST_F(InstanceLockTest, NamesThatAreNotOneFileNameFail)
{
    // The embedded NUL needs the explicit length 9: built from the bare literal, the string would
    // end at "Kes" and be a valid name.
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {"", "empty"},
        {".", "the folder itself"},
        {"..", "the parent"},
        {"../KestroneCfg", "leaves the folder"},
        {"a/b", "a sub-path"},
        {std::string("Kes\0trone", 9), "an embedded NUL"},
        {std::string(201, 'k'), "longer than 200 bytes"},
    };
    for (const auto& c : cases) {
        InstanceLock lock;
        EXPECT_EQ(lock.Acquire(c.name, m_dir), InstanceLockResult::Failed) << c.why;
        EXPECT_EQ(lock.Error(), EINVAL) << c.why;
    }
    // The other side of the limit: 200 bytes pass where 201 fail. With ".lock" the file name has
    // 205 bytes.
    InstanceLock longest;
    EXPECT_EQ(longest.Acquire(std::string(200, 'k'), m_dir), InstanceLockResult::Acquired);
}

TEST_F(InstanceLockTest, RuntimeFolderIsXdgWhenPrivateElseAFolderOfOurOwn)
{
    const std::string own = (m_dir / ("kestrone-" + std::to_string(::geteuid()))).string();
    const fs::path xdg = m_dir / "xdg";
    fs::create_directory(xdg);
    fs::permissions(xdg, fs::perms::owner_all);
    const fs::path shared = m_dir / "shared";
    fs::create_directory(shared);
    // Set explicitly, because the umask would cut the mode that create_directory gives.
    fs::permissions(shared, fs::perms::all);

    EXPECT_EQ(platform::PrivateRuntimeFolder(xdg.string(), m_dir), xdg.string());
    const struct {
        std::string xdg;
        const char* why;
    } fallbacks[] = {
        {"", "unset"},
        {"xdg", "relative"},
        {shared.string(), "writable by everybody"},
        {(m_dir / "missing").string(), "missing"},
    };
    for (const auto& c : fallbacks)
        EXPECT_EQ(platform::PrivateRuntimeFolder(c.xdg, m_dir), own) << c.why;
    EXPECT_EQ(ModeOf(own), 0700u);

    // A fallback folder that became looser is made private again.
    fs::permissions(own, fs::perms::all);
    EXPECT_EQ(platform::PrivateRuntimeFolder("", m_dir), own);
    EXPECT_EQ(ModeOf(own), 0700u);

    // The lock itself goes there when XDG_RUNTIME_DIR is unusable.
    InstanceLock lock;
    ASSERT_EQ(lock.Acquire("KestroneCfg", platform::PrivateRuntimeFolder("", m_dir)), InstanceLockResult::Acquired);
    EXPECT_TRUE(fs::is_regular_file(fs::path(own) / "KestroneCfg.lock"));
}

TEST_F(InstanceLockTest, TheProgramsLocksLiveInXdgRuntimeDir)
{
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    EXPECT_EQ(platform::PrivateRuntimeFolder(), m_dir.string());
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire("KestroneCfg"), InstanceLockResult::Acquired);
    EXPECT_EQ(lock.Path(), (m_dir / "KestroneCfg.lock").string());
    EXPECT_EQ(ModeOf(lock.Path()), 0600u);
    // Puts the variable back for later tests in this process. The checks above are EXPECT and not
    // ASSERT, so a failed one does not leave the test before this line.
    saved ? ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(InstanceLockTest, PlantedFallbackFolderIsRefused)
{
    const fs::path own = m_dir / ("kestrone-" + std::to_string(::geteuid()));
    const fs::path elsewhere = m_dir / "elsewhere";
    fs::create_directory(elsewhere);
    // The target is private and our own, so only its being reached through a link can be the
    // reason for the refusal.
    fs::permissions(elsewhere, fs::perms::owner_all);
    fs::create_directory_symlink(elsewhere, own);
    EXPECT_EQ(platform::PrivateRuntimeFolder("", m_dir), "") << "a link in place of the folder";
    fs::remove(own);

    std::ofstream(own) << "";
    EXPECT_EQ(platform::PrivateRuntimeFolder("", m_dir), "") << "a file in place of the folder";
    fs::remove(own);

    // The link and file checks above have already run for every user; only the rest needs the
    // right to change an owner.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a folder of another user needs root to plant";
    }
    fs::create_directory(own);
    fs::permissions(own, fs::perms::all);
    ASSERT_EQ(::chown(own.c_str(), 65534, 65534), 0);
    EXPECT_EQ(platform::PrivateRuntimeFolder("", m_dir), "") << "another user's folder";
    // Mode 0777 on our own folder would be tightened to 0700, so an unchanged mode shows that the
    // owner is checked before anything is repaired.
    EXPECT_EQ(ModeOf(own), 0777u) << "another user's folder is left as it is";
}

}  // namespace
