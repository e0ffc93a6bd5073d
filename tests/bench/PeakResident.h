// The peak resident memory (VmHWM) of this process so far, in KiB; -1 when it cannot be read.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

inline long PeakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}
