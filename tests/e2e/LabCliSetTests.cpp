// The real kestrone program in the network lab's admin namespace: `kestrone set` gives the
// far board (on the second subnet, behind the router) a new address and WPA with a new
// passphrase, with the password on standard input and the passphrase in a secrets file; the
// board restarts at the new address (its state file) and the program says it found it there.
// The program runs on its own clock, so the library's 5 s after the write and the 20 s
// restart wait pass in real time. Neither its output with the trace on, nor the files of its
// configuration folder, nor the command line of it or of any process it starts shows the
// password or the passphrase.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "LabRun.h"
#include "TempFolder.h"

namespace {

const char* const kOldAddress = "198.18.2.20";
const char* const kNewAddress = "198.18.2.78";
const char* const kPassword = "Far-admin-7719";
const char* const kPassphrase = "back office passphrase 4410";

struct RunResult {
    int status = -1;
    std::string out, err, commandLines;
    double seconds = 0;
};

// Runs kestrone with `args` in a configuration folder and device roots of `folder`; once it
// runs, `input` is written to its standard input. Keeps the command lines of it and of every
// process below it.
RunResult RunKestrone(const testsupport::TempFolder& folder, const std::vector<std::string>& args,
                      const std::string& input)
{
    RunResult result;
    const char* program = std::getenv("KESTRONE");
    if (!program) {
        ADD_FAILURE() << "KESTRONE names no program";
        return result;
    }
    for (const char* name : {"config", "dev", "sys"})
        std::filesystem::create_directories(folder.File(name));
    const std::string outPath = folder.File("out"), errPath = folder.File("err");
    int stdinPipe[2], execed[2];
    if (pipe(stdinPipe) != 0 || pipe2(execed, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe";
        return result;
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(stdinPipe[0], 0);
        close(stdinPipe[1]);
        close(execed[0]);
        const int o = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(o, 1);
        dup2(e, 2);
        setenv("XDG_CONFIG_HOME", folder.File("config").c_str(), 1);
        setenv("HOME", folder.File("config").c_str(), 1);
        setenv("KESTRONE_DEV_ROOT", folder.File("dev").c_str(), 1);
        setenv("KESTRONE_SYSFS_ROOT", folder.File("sys").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>("kestrone")};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program, argv.data());
        _exit(127);
    }
    close(stdinPipe[0]);
    close(execed[1]);
    {
        e2e::ProcessWatch watch(pid);
        char ignored;
        EXPECT_EQ(read(execed[0], &ignored, 1), 0) << "the program runs";
        close(execed[0]);
        // It waits for its password: the watch sees its command line meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(write(stdinPipe[1], input.data(), input.size()), ssize_t(input.size()));
        close(stdinPipe[1]);
        int status = 0;
        EXPECT_EQ(waitpid(pid, &status, 0), pid);
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        for (const auto& [child, line] : watch.CommandLines())
            result.commandLines += line;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.out = e2e::FileText(outPath);
    result.err = e2e::FileText(errPath);
    return result;
}

}  // namespace

TEST(LabCliSet, NewAddressAndPassphraseOfABoardOnTheSecondSubnetWithThePasswordOnStandardInput)
{
    ASSERT_EQ(e2e::FarBoardState()["running-address"], kOldAddress) << "the lab's far board";
    testsupport::TempFolder folder;
    const std::string secrets = folder.Write("secrets", std::string("passphrase=") + kPassphrase + "\n");
    ASSERT_EQ(chmod(secrets.c_str(), 0600), 0);

    // No --find-via: a board behind the router is looked for again through its own subnet's
    // directed broadcast, which the limited broadcast would not reach.
    const RunResult run = RunKestrone(folder,
                                      {"set", kOldAddress, "--ip", kNewAddress, "--security", "wpa", "--password-stdin",
                                       "--secrets-file", secrets, "--trace"},
                                      std::string(kPassword) + "\n");
    std::printf("kestrone set: %.1f s in real time (the library's 5 s and the 20 s restart wait)\n", run.seconds);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(std::string("found again at ") + kNewAddress + " ("), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("answering only by MAC"), std::string::npos) << "it answers at its new address";
    EXPECT_NE(run.err.find("NCFSetSettings"), std::string::npos) << "the trace was on";
    EXPECT_NE(run.commandLines.find(std::string("set ") + kOldAddress), std::string::npos) << run.commandLines;

    std::map<std::string, std::string> state = e2e::FarBoardState();
    EXPECT_EQ(state["running-address"], kNewAddress);
    EXPECT_EQ(state["restarts"], "1");
    EXPECT_TRUE(state["passphrase"] == kPassphrase) << "the passphrase reached the board";
    EXPECT_TRUE(state["password"] == kPassword) << "the password is kept";

    // What the program put out, and every file it left in its configuration folder.
    std::vector<std::pair<std::string, std::string>> outputs{
        {"standard output", run.out},
        {"standard error with the trace", run.err},
        {"the command lines of it and the processes it started", run.commandLines}};
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.File("config")))
        if (entry.is_regular_file())
            outputs.emplace_back(entry.path().string(), e2e::FileText(entry.path().string()));
    const std::vector<e2e::Secret> secretValues{{"the administrator password", kPassword},
                                                {"the passphrase", kPassphrase}};
    for (const auto& [what, text] : outputs)
        EXPECT_EQ(e2e::SecretsShownIn(text, secretValues), "") << "shown in " << what;
}
