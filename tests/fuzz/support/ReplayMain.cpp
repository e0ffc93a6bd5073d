// Replays fuzz inputs through a target's body without libFuzzer: every file named on the
// command line and every file in every folder named (folders that do not exist are
// skipped, so a target without regression inputs needs no empty folder). Inputs named
// "ok-..." are seeds that must drive the operation to its success. Fails when an input
// breaks a property, a seed stops reaching success, or there was nothing to replay.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzReport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        const fs::path path = argv[i];
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::directory_iterator(path))
                if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(path, error)) {
            inputs.push_back(path);
        }
    }
    std::sort(inputs.begin(), inputs.end());
    if (inputs.empty()) {
        fprintf(stderr, "replay: no inputs found\n");
        return 1;
    }

    int seeds = 0, failures = 0;
    for (const fs::path& path : inputs) {
        std::ifstream file(path, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        fuzz::ResetReached();
        LLVMFuzzerTestOneInput(data.data(), data.size());
        if (path.filename().string().rfind("ok-", 0) == 0) {
            ++seeds;
            if (!fuzz::WasReached()) {
                fprintf(stderr, "replay: %s did not reach the operation's success\n", path.c_str());
                ++failures;
            }
        }
    }
    printf("replay: %zu inputs, %d seeds expected to succeed, %d failures\n", inputs.size(), seeds, failures);
    return failures == 0 ? 0 : 1;
}
