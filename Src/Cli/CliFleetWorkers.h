// The processes of a kestrone set run over many devices. The protocol library keeps one
// shared state per process and is not re-entrant, so each device gets a process of its
// own: the kestrone program itself, started (posix_spawn, no shell) as "kestrone set
// TARGET ... --json --secrets-file -", which reads the device, writes it and looks for it
// again exactly as a run for that one device does. The secrets reach it through a pipe on
// its standard input, never its command line or environment; its standard output (its
// result as JSON) and standard error come back through pipes. At most `jobs` run at once.
//
// Each worker runs in a process group of its own, so Ctrl-C on the terminal (or its
// hang-up) reaches only this process, which passes the signal on to each running worker
// exactly once: a worker that got it twice would end at once, in the middle of a write.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace cli {

struct WorkerJob {
    std::vector<std::string> args;  // after the program's name
    std::string input;              // written to its standard input, which is then closed
    // Set: instead of `input`, the worker gets a pipe on its descriptor 3, writes a request
    // line there (the MAC address of the device it read), and what this gives for that
    // line goes to its standard input, which is then closed. A worker that ends without
    // asking gets nothing.
    std::function<std::string(const std::string& request)> answer;
};

struct WorkerEnd {
    int exitStatus = -1;  // -1 when it did not exit normally
    int signal = 0;       // the signal that ended it, or 0
    std::string out, err;
    std::string startError;  // why it could not be started; empty when it ran
    bool notStarted = false; // a stop came first
};

// The program the workers run: this process's own executable.
std::string WorkerProgram();

// Runs every job, at most `jobs` at a time, in their order; `ended(i, end)` is called on
// this thread as job i ends. Returns when all have ended. `stopSignal` is asked while they
// run (at least every 100 ms): once it gives a signal, that signal goes to every running
// worker, which stops at its next safe point, and the jobs not yet started end with
// `notStarted` set.
void RunWorkers(const std::string& program, const std::vector<WorkerJob>& work, int jobs,
                const std::function<void(size_t, const WorkerEnd&)>& ended,
                const std::function<int()>& stopSignal = {});

}  // namespace cli
