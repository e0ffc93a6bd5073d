#include "Cli/InputFile.h"

#include <iostream>

#include "Cli/BoundedFile.h"

namespace cli {

bool IsStandardInput(const std::string& path) { return path == "-"; }

std::string InputName(const std::string& path) { return IsStandardInput(path) ? "standard input" : path; }

bool ReadInputFile(const std::string& path, size_t limit, std::string& text, std::string& error, bool* othersMayRead)
{
    if (!IsStandardInput(path))
        return ReadBoundedFile(path, limit, text, error, othersMayRead);
    if (othersMayRead)
        *othersMayRead = false;
    return ReadBoundedStream(std::cin, InputName(path), limit, text, error);
}

bool OneReaderOfStandardInput(const std::vector<std::string>& readers, std::string& error)
{
    if (readers.size() < 2)
        return true;
    error.clear();
    for (size_t i = 0; i < readers.size(); ++i)
        error += (i == 0 ? "" : i + 1 == readers.size() ? " and " : ", ") + readers[i];
    error += std::string(readers.size() == 2 ? " both" : " all") +
             " read standard input, which can be read once: give all but one of them a file";
    return false;
}

}  // namespace cli
