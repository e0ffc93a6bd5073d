#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "Cli/Cli.h"

int main(int argc, char** argv)
{
    int status = cli::Run(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
    // A result that did not reach standard output (a full disk, a closed pipe, /dev/full)
    // is a failure, said on standard error: what reads the output would take it as whole.
    // (Standard output stays open: the library flushes std::cout once more as it ends.)
    errno = 0;
    std::cout.flush();
    const bool written = !std::cout.fail() && std::fflush(stdout) == 0 && !std::ferror(stdout);
    if (!written) {
        const int error = errno;
        std::cerr << "kestrone: cannot write standard output" << (error ? std::string(": ") + std::strerror(error) : "")
                  << '\n';
        if (status == 0)
            status = 1;
    }
    return status;
}
