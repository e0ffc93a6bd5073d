// The main of tests that broadcast: they run only inside the network lab (tests/lab/lab.sh),
// whose admin namespace owns LAB_ADMIN. Anywhere else they refuse to start, so nothing is
// ever broadcast on a real network.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

bool InsideTheLab()
{
    const char* id = std::getenv("LAB_ID");
    const char* admin = std::getenv("LAB_ADMIN");
    if (!id || !admin)
        return false;
    // Binding the admin's address works only where that address is local.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (inet_pton(AF_INET, admin, &local.sin_addr) != 1)
        return false;
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0;
    if (fd >= 0)
        close(fd);
    return bound;
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
    if (!InsideTheLab()) {
        std::fprintf(stderr, "%s broadcasts: run it only inside the network lab (tests/lab/lab.sh)\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
