// nvcp-sim: plays the devices of a config file until stopped: on UDP port 3289, or in
// port mode on a pseudo-terminal for the devices that name a `pty` link.
//
//   nvcp-sim --config FILE [--log FILE] [--state-dir DIR]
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

#include "SimConfig.h"
#include "SimPtyServer.h"
#include "SimServer.h"

namespace {

int Usage()
{
    fprintf(stderr, "usage: nvcp-sim --config FILE [--log FILE] [--state-dir DIR]\n");
    return 2;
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
        std::string* value = arg == "--config" ? &configPath : arg == "--log" ? &logPath
                           : arg == "--state-dir" ? &stateDir : nullptr;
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
