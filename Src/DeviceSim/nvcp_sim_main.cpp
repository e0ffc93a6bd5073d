// nvcp-sim: plays the devices of a config file on UDP port 3289 until stopped.
//
//   nvcp-sim --config FILE [--log FILE]
//
// Prints "ready" on standard output once every device listens, so a script can wait for
// that line instead of sleeping; SIGINT or SIGTERM stops it.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

#include "SimConfig.h"
#include "SimServer.h"

namespace {
volatile sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }

int Usage()
{
    fprintf(stderr, "usage: nvcp-sim --config FILE [--log FILE]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string configPath, logPath;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--config" || arg == "--log") && i + 1 < argc)
            (arg == "--config" ? configPath : logPath) = argv[++i];
        else
            return Usage();
    }
    if (configPath.empty())
        return Usage();

    std::vector<sim::DeviceConfig> devices;
    std::string error;
    if (!sim::LoadConfig(configPath, devices, error)) {
        fprintf(stderr, "nvcp-sim: %s: %s\n", configPath.c_str(), error.c_str());
        return 1;
    }
    sim::SimServer server(devices);
    if (!logPath.empty())
        server.SetLogFile(logPath);
    if (!server.Start(error)) {
        fprintf(stderr, "nvcp-sim: %s\n", error.c_str());
        return 1;
    }
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    printf("ready\n");
    fflush(stdout);
    while (!g_stop)
        usleep(50 * 1000);
    server.Stop();
    return 0;
}
