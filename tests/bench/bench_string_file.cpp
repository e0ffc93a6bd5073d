// What loading a large string file costs: for files of one kind of short line each (the
// kinds that cost a reader the most per byte), the peak memory a string-table load adds and
// its time. Each file loads in a child process of its own, so one peak does not hide the
// next. Figures are printed, never judged.
//
//   string-file-bench [MIB]   (default 63, the largest a string file may be is 64)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <QString>

#include "GeneratedText.h"
#include "toolkit/StringTable.h"

namespace {

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// In a child: loads the file and prints its figures.
int LoadAndReport(const char* what, const std::string& path, std::size_t fileBytes)
{
    const long before = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    CStringTable table;
    const int status = table.Load(QString::fromStdString(path));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double addedMiB = double(usage.ru_maxrss - before) / 1024;
    printf("%-30s %8.1f %10.1f %8.1f %7.2f %6d\n", what, double(fileBytes) / (1 << 20), addedMiB,
           addedMiB * (1 << 20) / double(fileBytes), seconds, status);
    fflush(stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::size_t mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 63;
    char folder[] = "/tmp/string-file-bench.XXXXXX";
    if (!mkdtemp(folder)) {
        perror("string-file-bench");
        return 1;
    }
    const std::string path = std::string(folder) + "/String.ini";
    printf("%-30s %8s %10s %8s %7s %6s\n", "file of", "MiB", "peak +MiB", "x file", "load s", "result");
    for (const auto& [what, text] : testsupport::FilesOfShortLines(mib << 20)) {
        std::ofstream(path, std::ios::binary) << text;
        const std::size_t bytes = text.size();
        fflush(stdout);
        const pid_t child = fork();
        if (child == 0)
            _exit(LoadAndReport(what, path, bytes));
        int status = 0;
        waitpid(child, &status, 0);
    }
    unlink(path.c_str());
    rmdir(folder);
    return 0;
}
