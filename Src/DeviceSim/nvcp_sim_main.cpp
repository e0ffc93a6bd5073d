// nvcp-sim: plays the devices of a config file until stopped: on UDP port 3289, or in
// port mode on a pseudo-terminal for the devices that name a `pty` link.
//
//   nvcp-sim --config FILE [--log FILE] [--state-dir DIR]
//   nvcp-sim --help | --version
//
// --state-dir gives every device without a `state-file` the state file DIR/NAME.state.
// Prints "ready" on standard output once every device listens, so a script can wait for
// that line instead of sleeping; SIGINT or SIGTERM stops it.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>

#include "DeviceSim/SimConfig.h"
#include "DeviceSim/SimPtyServer.h"
#include "DeviceSim/SimServer.h"
#include "KestroneVersion.h"

namespace {

const char kUsage[] = "Usage: nvcp-sim --config FILE [--log FILE] [--state-dir DIR]\n"
                      "  or:  nvcp-sim --help | --version\n";

int Usage()
{
    fputs(kUsage, stderr);
    return 2;
}

int Help()
{
    printf("%s\n"
           "Plays the simulated devices of the config file FILE until SIGINT or SIGTERM, each on\n"
           "its own address on UDP port 3289 or, with a pty key, on a pseudo-terminal. Prints\n"
           "\"ready\" once every device listens.\n"
           "\n"
           "  --config FILE       the device sections to play\n"
           "  --log FILE          append every request received to FILE (secrets as **)\n"
           "  --state-dir DIR     state file DIR/NAME.state for devices without state-file\n"
           "  -h, --help          show this help\n"
           "  --version           show the version and stop\n"
           "\n"
           "Exit status: 0 stopped by a signal, 1 the config or a device failed, 2 the command\n"
           "line is wrong.\n"
           "\n"
           "Report bugs to: %s\n",
           kUsage, kestrone::kBugReportAddress);
    return 0;
}

int Fail(const std::string& message)
{
    fprintf(stderr, "nvcp-sim: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string configPath, logPath, stateDir;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return Help();
        if (arg == "--version") {
            printf("nvcp-sim %s\n", kestrone::kVersion);
            return 0;
        }
        std::string* value = arg == "--config"      ? &configPath
                             : arg == "--log"       ? &logPath
                             : arg == "--state-dir" ? &stateDir
                                                    : nullptr;
        if (!value || i + 1 >= argc)
            return Usage();
        *value = argv[++i];
    }
    if (configPath.empty())
        return Usage();

    std::vector<sim::DeviceConfig> devices;
    std::string error;
    if (!sim::LoadConfig(configPath, devices, error))
        return Fail(configPath + ": " + error);

    // The stop signals are taken by sigwait below; every thread started from here on
    // inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    auto log = std::make_shared<sim::RequestLog>();
    if (!logPath.empty())
        log->SetFile(logPath);
    std::vector<sim::DeviceConfig> network;
    std::vector<std::unique_ptr<sim::SimPtyServer>> ports;
    for (auto& d : devices) {
        if (d.statePath.empty() && !stateDir.empty())
            d.statePath = stateDir + "/" + d.name + ".state";
        if (d.ptyPath.empty()) {
            network.push_back(d);
            continue;
        }
        ports.push_back(std::make_unique<sim::SimPtyServer>(d));
        ports.back()->ShareLog(log);
        if (!ports.back()->Start(error))
            return Fail(d.name + ": " + error);
    }
    sim::SimServer server(network);
    server.ShareLog(log);
    if (!network.empty() && !server.Start(error))
        return Fail(error);

    printf("ready\n");
    fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    for (auto& p : ports)
        p->Stop();
    return 0;
}
