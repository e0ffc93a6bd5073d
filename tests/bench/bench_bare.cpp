// discovery-bench-bare N WAIT_MS DESTINATION...: the network's own pace. Sends the 14-byte
// discovery query once to each destination from one socket and reads the answers as fast
// as they come, until N devices (told apart by the MAC in their answer) have answered or
// WAIT_MS have passed. Its receive buffer is sized as the engine sizes its search sockets.
// Prints "replies=COUNT ms=MILLISECONDS dropped=DATAGRAMS" (the time from the first send to
// the Nth answer, or to the end of the wait; what the kernel dropped). Exit 0 when all N
// answered.
//
// It broadcasts: run it only inside the network lab.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "LabOnly.h"
#include "platform/BroadcastReceive.h"

namespace {

constexpr uint16_t kNvcpPort = 3289;
const uint8_t kDiscovery[14] = {'N', 'O', 'R', 'V', 'A', 'P', 0, 0, 0, 0, 0, 0, 0, 0};

// A discovery answer: "NORVA", "p", function code 0, long enough to carry the MAC at 54.
bool IsAnswer(const uint8_t* d, ssize_t n)
{
    return n >= 60 && memcmp(d, "NORVA", 5) == 0 && d[5] == 'p' && d[6] == 0 && d[7] == 0 && d[8] == 0 && d[9] == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: discovery-bench-bare N WAIT_MS DESTINATION...\n");
        return 2;
    }
    if (!InsideLabNamespace(argv[0]))
        return 2;
    const size_t wanted = size_t(atoi(argv[1]));
    const int waitMs = atoi(argv[2]);
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        perror("discovery-bench-bare: socket");
        return 1;
    }
    SizeForBroadcastAnswers(fd);
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (int i = 3; i < argc; ++i) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kNvcpPort);
        if (inet_pton(AF_INET, argv[i], &to.sin_addr) != 1 ||
            sendto(fd, kDiscovery, sizeof kDiscovery, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
            fprintf(stderr, "discovery-bench-bare: cannot send to %s\n", argv[i]);
            return 1;
        }
    }
    std::set<std::string> answered;
    Clock::time_point last = start;
    const Clock::time_point end = start + std::chrono::milliseconds(waitMs);
    uint8_t buffer[1024];
    while (answered.size() < wanted) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        pollfd readable{fd, POLLIN, 0};
        if (left <= 0 || poll(&readable, 1, int(left)) <= 0)
            break;
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (IsAnswer(buffer, n) && answered.insert(std::string(reinterpret_cast<char*>(buffer + 54), 6)).second)
            last = Clock::now();
    }
    const bool all = answered.size() >= wanted;
    const double ms = std::chrono::duration<double, std::milli>((all ? last : Clock::now()) - start).count();
    printf("replies=%zu ms=%.3f dropped=%u\n", answered.size(), ms, DropsSoFar(fd, 0));
    close(fd);
    return all ? 0 : 1;
}
