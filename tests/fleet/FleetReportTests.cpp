// The closing count and the exit status of a run over many devices, from the results of
// its devices.
#include <gtest/gtest.h>

#include <sstream>

#include "Cli/CliFleetReport.h"

using namespace cli;

namespace {

// Results with these exit statuses, numbered from 1.
std::vector<SetResult> WithStatuses(const std::vector<int>& statuses, bool dryRun = false)
{
    // Only the fields that the summary, the exit status and the table need to tell results apart
    // are set; the others keep their defaults. The position gives both the number and the last
    // part of the address, so the first is 1 at 198.18.1.1.
    std::vector<SetResult> results;
    for (size_t i = 0; i < statuses.size(); ++i) {
        SetResult r;
        r.index = int(i) + 1;
        r.target = "198.18.1." + std::to_string(i + 1);
        r.status = statuses[i];
        r.dryRun = dryRun;
        results.push_back(r);
    }
    return results;
}

}  // namespace

TEST(FleetReport, CountsAndTheWorstStatus)
{
    // From best to worst the statuses rank 0, 3, 4, 1, so the largest number does not win: {0, 4,
    // 1, 4} ends in 1, and {3, 4} in 4. A device's status 2 counts as an ordinary failure and
    // makes the run end in 1.
    struct Row {
        std::vector<int> statuses;
        bool dryRun;
        const char* summary;
        int status;
        const char* why;
    } rows[] = {
        {{0}, false, "1 device: 1 done", 0, "one device, counted as one"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 4},
         false,
         "10 devices: 9 done, 1 failed (wrong password)",
         4,
         "a refused password has its own status"},
        {{0, 4, 1, 4},
         false,
         "4 devices: 1 done, 3 failed (2 wrong password)",
         1,
         "another failure is worse than a refused password"},
        {{3, 4},
         false,
         "2 devices: 0 done, 1 written but not found again, 1 failed (wrong password)",
         4,
         "a refused password wrote nothing: worse than a device not found again"},
        {{0, 3}, false, "2 devices: 1 done, 1 written but not found again", 3, "not found again"},
        {{0, 2}, false, "2 devices: 1 done, 1 failed", 1, "a value one device refuses fails that device"},
        {{0, 0}, true, "2 devices: 2 planned", 0, "a dry run"},
    };
    for (const Row& row : rows) {
        const std::vector<SetResult> results = WithStatuses(row.statuses, row.dryRun);
        EXPECT_EQ(FleetSummary(results), row.summary) << row.why;
        EXPECT_EQ(FleetExitStatus(results), row.status) << row.why;
        std::ostringstream table;
        PrintFleetTable(table, results);
        // The line breaks on both sides demand the count as a whole line of its own, not as part
        // of a longer one.
        EXPECT_NE(table.str().find(std::string("\n") + row.summary + "\n"), std::string::npos)
            << row.why << ": the table ends with the count\n"
            << table.str();
    }
}
