/*
 * Sizes a socket's receive queue and reads its datagrams together with the kernel's count of those
 * it had to drop. The count reaches the caller by two roads: ReceiveDatagram takes it from a
 * datagram's control data, once EnableDropCounter has switched that on, and DropsSoFar asks the
 * socket itself. Both merge it into the caller's figure by keeping the larger value, so that
 * figure never goes down.
 */
#include "platform/BroadcastReceive.h"

#include <linux/sock_diag.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

int SizeForBroadcastAnswers(int fd)
{
    // The kernel doubles the value for its bookkeeping, so half of the room wanted is asked.
    const int wanted = kBoardsPerDestination * kKernelBytesPerAnswer / 2;
    // Without the privilege the first option fails and the plain one is tried with the same
    // figure: 1000 * 4096 / 2 = 2048000 bytes, which the kernel doubles to 4096000.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &wanted, sizeof wanted) != 0 &&
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &wanted, sizeof wanted) != 0)
        return -1;
    int granted = 0;
    socklen_t length = sizeof granted;
    if (getsockopt(fd, SOL_SOCKET, SO_RCVBUF, &granted, &length) != 0)
        return -1;
    return granted;
}

bool EnableDropCounter(int fd)
{
    const int on = 1;
    return setsockopt(fd, SOL_SOCKET, SO_RXQ_OVFL, &on, sizeof on) == 0;
}

ssize_t ReceiveDatagram(int fd, void* buffer, size_t size, sockaddr_in* from, uint32_t& drops)
{
    iovec data{buffer, size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(uint32_t))];
    msghdr message{};
    message.msg_name = from;
    message.msg_namelen = from ? sizeof *from : 0;
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    do
        received = recvmsg(fd, &message, 0);
    while (received < 0 && errno == EINTR);
    if (received < 0)
        return received;
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SO_RXQ_OVFL && c->cmsg_len >= CMSG_LEN(sizeof(uint32_t))) {
            uint32_t counter;
            std::memcpy(&counter, CMSG_DATA(c), sizeof counter);
            drops = std::max(drops, counter);
        }
    return received;
}

uint32_t DropsSoFar(int fd, uint32_t drops)
{
    uint32_t info[SK_MEMINFO_VARS] = {};
    socklen_t length = sizeof info;
    // The kernel writes back how much it filled in, so the drops entry is read only when that
    // length reaches past its start; a failed call leaves `drops` as it was given.
    if (getsockopt(fd, SOL_SOCKET, SO_MEMINFO, info, &length) == 0 && length > SK_MEMINFO_DROPS * sizeof(uint32_t))
        drops = std::max(drops, info[SK_MEMINFO_DROPS]);
    return drops;
}
