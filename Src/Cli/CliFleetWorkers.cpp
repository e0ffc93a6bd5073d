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
#include <initializer_list>

#include "SecretMemory.h"

extern char** environ;

namespace cli {
namespace {

// What a worker may put out; a run for one device says a few lines.
constexpr size_t kMaxOutput = 1 << 20;

struct Running {
    size_t job = 0;
    pid_t pid = -1;
    int out = -1, err = -1;
    int in = -1;       // kept open until the worker's request is answered
    int request = -1;  // the worker's descriptor 3, read for its request line
    std::string asked;
    WorkerEnd end;
};

constexpr int kRequestFd = 3;
constexpr size_t kMaxRequest = 256;  // a MAC address and a line end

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

// Closes each descriptor of `fds` that is open.
void CloseAll(std::initializer_list<int*> fds)
{
    for (int* fd : fds)
        CloseFd(*fd);
}

bool Start(const std::string& program, const WorkerJob& job, Running& r)
{
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1}, request[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0 ||
        (job.answer && pipe2(request, O_CLOEXEC) != 0)) {
        r.end.startError = std::string("pipe: ") + strerror(errno);
        CloseAll({&in[0], &in[1], &out[0], &out[1], &err[0], &err[1], &request[0], &request[1]});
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
    if (job.answer)
        posix_spawn_file_actions_adddup2(&actions, request[1], kRequestFd);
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
    CloseAll({&in[0], &out[1], &err[1], &request[1]});
    if (rc != 0) {
        r.end.startError = "cannot start " + program + ": " + strerror(rc);
        CloseAll({&in[1], &out[0], &err[0], &request[0]});
        return false;
    }
    r.out = out[0];
    r.err = err[0];
    if (job.answer) {
        // The secrets go once the worker has said which device it has read.
        r.in = in[1];
        r.request = request[0];
        fcntl(r.request, F_SETFL, O_NONBLOCK);
    } else {
        WriteAll(in[1], job.input);
        close(in[1]);
    }
    return true;
}

// Reads the worker's request; once it is whole (a line, or the end of the pipe), answers
// it on the worker's standard input and closes both.
void ReadRequest(const WorkerJob& job, Running& r)
{
    char buffer[kMaxRequest];
    const ssize_t n = read(r.request, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
        return;
    if (n > 0 && r.asked.size() < kMaxRequest)
        r.asked.append(buffer, std::min(size_t(n), kMaxRequest - r.asked.size()));
    const size_t end = r.asked.find('\n');
    if (n > 0 && end == std::string::npos && r.asked.size() < kMaxRequest)
        return;
    if (end != std::string::npos) {
        std::string answer = job.answer(r.asked.substr(0, end));
        WriteAll(r.in, answer);
        kestrone::WipeSecret(answer);
    }
    CloseFd(r.request);
    CloseFd(r.in);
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
            fds.push_back({r.request, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), stopSignal && !stopped ? kStopPollMs : -1) < 0 && errno != EINTR)
            break;
        for (size_t i = 0; i < running.size(); ++i) {
            Running& r = running[i];
            if (r.out >= 0 && fds[3 * i].revents && !Drain(r.out, r.end.out))
                CloseFd(r.out);
            if (r.err >= 0 && fds[3 * i + 1].revents && !Drain(r.err, r.end.err))
                CloseFd(r.err);
            if (r.request >= 0 && fds[3 * i + 2].revents)
                ReadRequest(work[r.job], r);
        }
        // A closed pipe stays in the poll set as -1, which poll skips.
        for (size_t i = 0; i < running.size();) {
            Running& r = running[i];
            if (r.out < 0 && r.err < 0) {
                CloseAll({&r.request, &r.in});  // a worker that ended without asking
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
