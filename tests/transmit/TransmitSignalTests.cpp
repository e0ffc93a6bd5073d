// The hold of the signals that end the program (SignalHold.h), each case in a child
// process of its own so that its dispositions are its own, and the system clock's wait
// that ends when asked.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include "platform/Clock.h"
#include "platform/SignalHold.h"

using kestrone::EndingSignalHold;

namespace {

// Counts the runs of CountAction in one process. Each case is forked from a parent that never
// raises the count, so it starts at 0 whatever an earlier case did. A signal handler may write a
// volatile sig_atomic_t.
volatile sig_atomic_t g_acted = 0;
void CountAction(int) { g_acted = g_acted + 1; }

// Called before the hold is made, so that CountAction is the disposition the hold finds and the
// one expected back afterwards.
void OwnAction(int signo)
{
    struct sigaction act {};
    act.sa_handler = CountAction;
    sigaction(signo, &act, nullptr);
}

// Runs `body` in a child; its wait status.
int InChild(const std::function<int()>& body)
{
    const pid_t pid = fork();
    // The child leaves through _exit with the body's result, so it neither goes on with the
    // parent's tests nor runs the exit handlers it inherited.
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace

TEST(EndingSignalHold, NotesTheFirstAndLetsASecondEndTheProgram)
{
    // A body that is to exit returns 0 when its case holds, and 10 or 11 to tell which check
    // failed. The message prints the raw wait status, where on Linux exit code 10 reads as 2560.
    const struct {
        const char* why;
        std::function<int()> body;
        int exitCode;  // -1: ended by `bySignal`
        int bySignal;
    } cases[] = {
        {"the first is noted, the second of its kind ends the program at once",
         [] {
             EndingSignalHold hold;
             raise(SIGINT);
             if (hold.Arrived() != SIGINT)
                 return 10;
             // This raise must not return: code 11 is reached only if the process outlived it, and
             // WIFSIGNALED is then false.
             raise(SIGINT);
             return 11;
         },
         -1, SIGINT},
        {"one not taken acts with the program's own disposition once the hold is gone",
         [] {
             OwnAction(SIGTERM);
             {
                 EndingSignalHold hold;
                 raise(SIGTERM);
                 if (g_acted != 0)
                     return 10;
             }
             return g_acted == 1 ? 0 : 11;
         },
         0, 0},
        {"one taken is left to the owner",
         [] {
             OwnAction(SIGTERM);
             {
                 EndingSignalHold hold;
                 raise(SIGTERM);
                 // Once taken, the signal must not be delivered when the hold ends, so g_acted
                 // stays 0.
                 if (hold.Take() != SIGTERM)
                     return 10;
             }
             return g_acted == 0 ? 0 : 11;
         },
         0, 0},
        {"an ignored signal stays ignored (nohup)",
         [] {
             signal(SIGHUP, SIG_IGN);
             {
                 EndingSignalHold hold;
                 raise(SIGHUP);
                 if (hold.Arrived() != 0)
                     return 10;
             }
             struct sigaction now {};
             sigaction(SIGHUP, nullptr, &now);
             return now.sa_handler == SIG_IGN ? 0 : 11;
         },
         0, 0},
        {"without a signal nothing changes",
         [] {
             OwnAction(SIGINT);
             {
                 EndingSignalHold hold;
             }
             struct sigaction now {};
             sigaction(SIGINT, nullptr, &now);
             return now.sa_handler == CountAction && g_acted == 0 ? 0 : 11;
         },
         0, 0},
    };
    for (const auto& c : cases) {
        const int status = InChild(c.body);
        if (c.exitCode < 0) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.bySignal) << c.why << ": " << status;
        } else {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitCode) << c.why << ": " << status;
        }
    }
}

TEST(SystemClock, WaitEndsSoonAfterItIsAskedTo)
{
    using namespace std::chrono;
    const auto start = steady_clock::now();
    // The condition turns true after about 200 ms of real time; a result of false means the wait
    // was cut short.
    const bool whole =
        kestrone::Clock().SleepUnlessMs(20000, [&] { return steady_clock::now() - start > milliseconds(200); });
    EXPECT_FALSE(whole);
    EXPECT_LT(steady_clock::now() - start, seconds(2)) << "a 20 s wait ends within a slice of the stop";
}
