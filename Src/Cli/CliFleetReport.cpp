/*
 * Turns the results of a run over many devices into a table or a JSON list, and into one exit
 * status. Nothing is kept between calls: the caller hands the same list to a printer and to the
 * status function. In the table, free text goes through TerminalText before its width is measured,
 * so the padding fits what is really printed.
 */
#include "CliFleetReport.h"

#include <algorithm>
#include <array>
#include <iomanip>
#include <iostream>

#include "TerminalText.h"

namespace cli {
namespace {

std::string ResultWords(const SetResult& r)
{
    // Only this one result is reworded for the table; any other shows as Result() gives it.
    const std::string result = r.Result();
    return result == "not-found-again" ? "written, not found again" : result;
}

std::string Detail(const SetResult& r)
{
    // A success without an address found falls through to the message, as do all failures.
    if (r.status == 0 && !r.foundAt.empty())
        return "found again at " + r.foundAt + (r.reachable ? "" : ", answering only by MAC");
    return r.message;
}

}  // namespace

void PrintFleetTable(std::ostream& out, const std::vector<SetResult>& results)
{
    using Row = std::array<std::string, 5>;
    std::vector<Row> rows = {{"#", "target", "MAC", "result", "found again / message"}};
    for (const SetResult& r : results)
        rows.push_back({std::to_string(r.index), TerminalText(r.target), r.mac.empty() ? "-" : r.mac, ResultWords(r),
                        TerminalText(Detail(r))});
    // Row 0 holds the headings, so they count towards the widths too. Widths are in bytes, as setw
    // pads.
    std::array<size_t, 5> widths{};
    for (const Row& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    int done = 0, lost = 0, failed = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        // The last column is left unpadded, so rows carry no trailing blanks.
        for (size_t c = 0; c + 1 < rows[i].size(); ++c)
            out << std::left << std::setw(int(widths[c] + 2)) << rows[i][c];
        out << rows[i].back() << '\n';
        if (i == 0)
            continue;
        // Because of the heading row, table row i belongs to result i - 1.
        const SetResult& r = results[i - 1];
        for (const std::string& line : r.plan)
            out << "    " << TerminalText(line) << '\n';
        (r.status == 0 ? done : r.status == 3 ? lost : failed)++;
    }
    // The first result decides the wording for the whole list; an empty list is worded as a real
    // run with 0 devices.
    const bool dry = !results.empty() && results.front().dryRun;
    out << results.size() << " devices: " << done << (dry ? " planned" : " done");
    if (!dry)
        out << ", " << lost << " written but not found again";
    out << ", " << failed << " failed\n";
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
    // A failure ends the loop at once, since it outranks a lost device wherever it stands:
    // statuses 3, 0, 1 give 1, while 0, 3, 0 give 3. An empty list gives 0.
    bool lost = false;
    for (const SetResult& r : results) {
        if (r.status != 0 && r.status != 3)
            return 1;
        lost = lost || r.status == 3;
    }
    return lost ? 3 : 0;
}

}  // namespace cli
