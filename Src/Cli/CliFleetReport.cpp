/*
 * Turns the results of a run into a table with a closing summary, a JSON array, or an exit status.
 * The table passes targets, details and plan lines through TerminalText before they reach the
 * terminal, and measures its columns over all rows before printing any. The summary and the exit
 * status both sort devices by their status but weigh a refused password differently: one counts it
 * among the failures, the other ranks it below them.
 */
#include "Cli/CliFleetReport.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <iostream>

#include "Cli/CliExitStatus.h"
#include "platform/TerminalText.h"

namespace cli {
namespace {

std::string ResultWords(const SetResult& r)
{
    const std::string result = r.Result();
    return result == "not-found-again" ? "written, not found again" : result;
}

// "1 device", "2 devices".
std::string Counted(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A device that succeeded but has no address to show falls through to its message.
std::string Detail(const SetResult& r)
{
    if (r.status == 0 && !r.foundAt.empty())
        return "found again at " + r.foundAt + (r.reachable ? "" : ", answering only by MAC");
    return r.message;
}

}  // namespace

void PrintFleetTable(std::ostream& out, const std::vector<SetResult>& results)
{
    using Row = std::array<std::string, 5>;
    // The headings are row 0, so they count towards the widths and row i belongs to results[i -
    // 1].
    std::vector<Row> rows = {{"#", "target", "MAC", "result", "found again / message"}};
    for (const SetResult& r : results)
        rows.push_back({std::to_string(r.index), platform::TerminalText(r.target), r.mac.empty() ? "-" : r.mac,
                        ResultWords(r), platform::TerminalText(Detail(r))});
    std::array<size_t, 5> widths{};
    for (const Row& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    for (size_t i = 0; i < rows.size(); ++i) {
        // The last column is left unpadded, so lines have no trailing blanks. A widest cell of 9
        // characters gives a column of 11.
        for (size_t c = 0; c + 1 < rows[i].size(); ++c)
            out << std::left << std::setw(int(widths[c] + 2)) << rows[i][c];
        out << rows[i].back() << '\n';
        if (i > 0)
            for (const std::string& line : results[i - 1].plan)
                out << "    " << platform::TerminalText(line) << '\n';
    }
    out << FleetSummary(results) << '\n';
}

std::string FleetSummary(const std::vector<SetResult>& results)
{
    size_t done = 0, lost = 0, failed = 0, refused = 0;
    for (const SetResult& r : results) {
        if (r.status == EXIT_DONE)
            ++done;
        else if (r.status == EXIT_NOT_FOUND_AGAIN)
            ++lost;
        else
            ++failed;
        // Counted on top of failed, not instead of it: three failures with one refusal read "3
        // failed (1 wrong password)", and three refusals read "3 failed (wrong password)".
        refused += r.status == EXIT_WRONG_PASSWORD;
    }
    // The emptiness test guards front().
    const bool dry = !results.empty() && results.front().dryRun;
    std::string summary =
        Counted(results.size(), "device", "devices") + ": " + std::to_string(done) + (dry ? " planned" : " done");
    if (lost)
        summary += ", " + std::to_string(lost) + " written but not found again";
    if (failed) {
        summary += ", " + std::to_string(failed) + " failed";
        if (refused)
            summary += refused == failed ? " (wrong password)" : " (" + std::to_string(refused) + " wrong password)";
    }
    return summary;
}

void PrintFleetJson(std::ostream& out, const std::vector<SetResult>& results)
{
    std::vector<JsonObject> items;
    for (const SetResult& r : results)
        items.push_back(SetResultJson(r));
    out << JsonArray(items) << '\n';
}

int FleetExitStatus(const std::vector<SetResult>& results)
{
    // From the worst down: a device that failed otherwise, a refused password (nothing was
    // written there), a device written but not found again.
    int status = EXIT_DONE;
    // A refused password followed by a lost device stays a refused password, and the reverse order
    // ends the same way. Any other failure returns at once. An empty list counts as done.
    for (const SetResult& r : results) {
        if (r.status == EXIT_DONE)
            continue;
        if (r.status != EXIT_NOT_FOUND_AGAIN && r.status != EXIT_WRONG_PASSWORD)
            return EXIT_FAILED;
        if (status != EXIT_WRONG_PASSWORD)
            status = r.status;
    }
    return status;
}

}  // namespace cli
