// lab-nic-probe MAC DESTINATION: asks for the NIC information of the interface with this
// MAC through a broadcast-style destination (the limited broadcast or a directed one) and
// prints the address that answered. Exit 0 when one did, 1 when none, 2 on bad arguments.
// The lab's self-test uses it to show which broadcasts reach which wire.
#include <arpa/inet.h>

#include <cstdio>

#include "protocol/NCFLib.h"

int main(int argc, char** argv)
{
    unsigned m[6];
    in_addr destination{};
    if (argc != 3 || sscanf(argv[1], "%2x:%2x:%2x:%2x:%2x:%2x", &m[0], &m[1], &m[2], &m[3], &m[4], &m[5]) != 6 ||
        inet_pton(AF_INET, argv[2], &destination) != 1) {
        fprintf(stderr, "usage: lab-nic-probe MAC DESTINATION\n");
        return 2;
    }
    const uint8_t mac[6] = {uint8_t(m[0]), uint8_t(m[1]), uint8_t(m[2]), uint8_t(m[3]), uint8_t(m[4]), uint8_t(m[5])};
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(1);
    NCFSetMaxRetry(1);
    NCF_NIC_INFO info{};
    const int result = NCFGetNICInfoByMAC(mac, destination.s_addr, &info);
    if (result != NCF_OK) {
        printf("no answer (%d)\n", result);
        return 1;
    }
    in_addr from{NCFGetLastReplySource()};
    printf("reply from %s\n", inet_ntoa(from));
    return 0;
}
