// The real kestrone program in a child process: its standard input written and closed,
// its standard output and error collected in files of the test's own.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TempFolder.h"

namespace fleettest {

struct ProgramRun {
    int status = -1;  // exit status; -1 when it did not exit
    std::string out, err;
};

class KestroneProcess {
public:
    // `ownGroup`: in a process group of its own, as a shell starts a job, so that a
    // signal to the group reaches it as Ctrl-C on its terminal would. `user` (when not
    // negative, and the test runs as root): run as that user and its group.
    KestroneProcess(const std::vector<std::string>& args, const std::string& input, bool ownGroup = false,
                    int user = -1)
        : m_outPath(m_folder.path() + "/out"), m_errPath(m_folder.path() + "/err")
    {
        int in[2];
        if (pipe(in) != 0)
            return;
        std::vector<std::string> words = {"kestrone"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        m_pid = fork();
        if (m_pid == 0) {
            if (ownGroup)
                setpgid(0, 0);
            if (user >= 0 && (setgroups(0, nullptr) != 0 || setgid(gid_t(user)) != 0 || setuid(uid_t(user)) != 0))
                _exit(126);
            dup2(in[0], 0);
            close(in[1]);
            dup2(open(m_outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
            dup2(open(m_errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            execv(KESTRONE_PROGRAM, argv.data());
            _exit(127);
        }
        if (ownGroup)
            setpgid(m_pid, m_pid);  // also here, so it holds before the test signals the group
        close(in[0]);
        if (write(in[1], input.data(), input.size()) != ssize_t(input.size()))
            ADD_FAILURE() << "input not written";
        close(in[1]);
    }
    ~KestroneProcess()
    {
        if (m_pid > 0 && !m_waited)
            Wait();
    }
    KestroneProcess(const KestroneProcess&) = delete;
    KestroneProcess& operator=(const KestroneProcess&) = delete;

    pid_t pid() const { return m_pid; }

    ProgramRun Wait()
    {
        ProgramRun run;
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_waited = true;
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::stringstream out, err;
        out << std::ifstream(m_outPath).rdbuf();
        err << std::ifstream(m_errPath).rdbuf();
        run.out = out.str();
        run.err = err.str();
        return run;
    }

private:
    testsupport::TempFolder m_folder;
    std::string m_outPath, m_errPath;
    pid_t m_pid = -1;
    bool m_waited = false;
};

// Runs kestrone with `args`, `input` on its standard input, to its end.
inline ProgramRun RunKestrone(const std::vector<std::string>& args, const std::string& input)
{
    return KestroneProcess(args, input).Wait();
}

}  // namespace fleettest
