#include "CliFleetWorkers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace cli {
namespace {

// What a worker may put out; a run for one device says a few lines.
constexpr size_t kMaxOutput = 1 << 20;

struct Running {
    size_t job = 0;
    pid_t pid = -1;
    int out = -1, err = -1;
    WorkerEnd end;
};

void CloseFd(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Writes all of `data`; the pipe is empty and the secrets are far below its size, so this
// does not block on a worker that reads nothing. A worker that ended early gives EPIPE
// (SIGPIPE is ignored meanwhile).
void WriteAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += size_t(n);
    }
}

bool Start(const std::string& program, const WorkerJob& job, Running& r)
{
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return r.end.startError = std::string("pipe: ") + strerror(errno), false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        r.end.startError = std::string("pipe: ") + strerror(errno);
        close(in[0]), close(in[1]);
        return false;
    }
    if (pipe2(err, O_CLOEXEC) != 0) {
        r.end.startError = std::string("pipe: ") + strerror(errno);
        close(in[0]), close(in[1]), close(out[0]), close(out[1]);
        return false;
    }
    std::vector<std::string> words = {"kestrone"};
    words.insert(words.end(), job.args.begin(), job.args.end());
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copy; every other pipe end closes at exec.
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);  // ignored here while the workers run, not in them
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);  // terminal signals reach this process only
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
    const int rc = posix_spawn(&r.pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]), close(out[1]), close(err[1]);
    if (rc != 0) {
        r.end.startError = "cannot start " + program + ": " + strerror(rc);
        close(in[1]), close(out[0]), close(err[0]);
        return false;
    }
    WriteAll(in[1], job.input);
    close(in[1]);
    r.out = out[0];
    r.err = err[0];
    return true;
}

// Reads what is there; false at the end of the pipe.
bool Drain(int fd, std::string& into)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        if (into.size() < kMaxOutput)
            into.append(buffer, std::min(size_t(n), kMaxOutput - into.size()));
        return true;
    }
}

void Reap(Running& r)
{
    int status = 0;
    while (waitpid(r.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        r.end.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        r.end.signal = WTERMSIG(status);
}

// Ignores SIGPIPE while it lives, so a worker that ends before reading its input cannot
// end this process.
class IgnoreSigpipe {
public:
    IgnoreSigpipe()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &m_saved);
    }
    ~IgnoreSigpipe() { sigaction(SIGPIPE, &m_saved, nullptr); }

private:
    struct sigaction m_saved {};
};

}  // namespace

std::string WorkerProgram()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string("/proc/self/exe");
}

void RunWorkers(const std::string& program, const std::vector<WorkerJob>& work, int jobs,
                const std::function<void(size_t, const WorkerEnd&)>& ended, const std::function<int()>& stopSignal)
{
    constexpr int kStopPollMs = 100;
    IgnoreSigpipe ignore;
    std::vector<Running> running;
    size_t next = 0;
    int stopped = 0;
    while (next < work.size() || !running.empty()) {
        if (!stopped && stopSignal && (stopped = stopSignal()) != 0) {
            for (const Running& r : running)
                kill(r.pid, stopped);
            for (; next < work.size(); ++next) {
                WorkerEnd end;
                end.notStarted = true;
                ended(next, end);
            }
            if (running.empty())
                break;
        }
        while (next < work.size() && running.size() < size_t(std::max(jobs, 1))) {
            Running r;
            r.job = next++;
            if (Start(program, work[r.job], r))
                running.push_back(std::move(r));
            else
                ended(r.job, r.end);
        }
        if (running.empty())
            continue;
        std::vector<pollfd> fds;
        for (const Running& r : running) {
            fds.push_back({r.out, POLLIN, 0});
            fds.push_back({r.err, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), stopSignal && !stopped ? kStopPollMs : -1) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < running.size(); ++i) {
            Running& r = running[i];
            if (r.out >= 0 && fds[2 * i].revents && !Drain(r.out, r.end.out))
                CloseFd(r.out);
            if (r.err >= 0 && fds[2 * i + 1].revents && !Drain(r.err, r.end.err))
                CloseFd(r.err);
        }
        // A closed pipe stays in the poll set as -1, which poll skips.
        for (size_t i = 0; i < running.size();) {
            Running& r = running[i];
            if (r.out < 0 && r.err < 0) {
                Reap(r);
                ended(r.job, r.end);
                running.erase(running.begin() + long(i));
            } else {
                ++i;
            }
        }
    }
}

}  // namespace cli
