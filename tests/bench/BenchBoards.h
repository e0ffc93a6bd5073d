// What the benchmark's programs share about its boards: which of them are live, told
// apart by their MAC address as discovery_bench.sh hands them out, and the figures of one
// run as the programs print them.
#pragma once

#include <sys/resource.h>

#include <cstdint>
#include <cstdio>

// discovery_bench.sh gives each board the MAC 02:00:5E:RS:HH:LL, R the role (4 healthy,
// 5 answering only the discovery, 6 late), S the subnet. A board is live when it answers
// its follow-up queries, however late.
inline bool IsLiveBoard(const uint8_t mac[6]) { return (mac[3] >> 4) != 5; }

inline double CpuSeconds(const rusage& u)
{
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// One line of NAME=VALUE figures:
//   stored   boards stored (the engine) or done with their follow-ups (the reference)
//   live_ms  from the first discovery query to the last live board stored (-1: not all were)
//   all_ms   to the last board stored
//   cpu_s    CPU time of the whole process; wait_cpu the share of one core it used while
//            only boards that do not answer their follow-ups were left
//   peak_kb  peak resident memory; dropped datagrams the kernel dropped on its sockets
inline void PrintFigures(size_t stored, double liveMs, double allMs, const rusage& usage, double waitCpu,
                         uint64_t dropped)
{
    printf("stored=%zu live_ms=%.3f all_ms=%.3f cpu_s=%.3f wait_cpu=%.4f peak_kb=%ld dropped=%llu\n", stored, liveMs,
           allMs, CpuSeconds(usage), waitCpu, usage.ru_maxrss, static_cast<unsigned long long>(dropped));
}
