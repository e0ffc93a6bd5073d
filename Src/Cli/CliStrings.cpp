#include "Cli/CliStrings.h"

#include <memory>

#include "platform/ResourceFolder.h"
#include "toolkit/StringTable.h"

namespace cli {

EnglishStrings LoadEnglishStrings()
{
    static const char kFile[] = "EN/String.ini";
    auto table = std::make_shared<CStringTable>();
    EnglishStrings result;
    // The workers only read the table once it is loaded.
    result.lookup = [table](int id) { return table->GetString(id); };

    const std::string exeFolder = platform::ExecutableFolder();
    const std::string folder = platform::FindResourcesFolder(exeFolder);
    if (folder.empty()) {
        result.error = std::string("no string file ") + kFile + ": no Resources folder at";
        const auto candidates = platform::ResourcesFolderCandidates(exeFolder);
        for (std::size_t i = 0; i < candidates.size(); ++i)
            result.error += (i ? " or " : " ") + candidates[i];
        if (candidates.empty())
            result.error += " any place (the program's own folder is unknown)";
        return result;
    }
    const std::string path = folder + "/" + kFile;
    switch (table->Load(QString::fromStdString(path))) {
    case CStringTable::kLoaded: break;
    case CStringTable::kMissingFile: result.error = "cannot read the string file " + path; break;
    default: result.error = "cannot decode the string file " + path + " (too large or out of memory)"; break;
    }
    return result;
}

}  // namespace cli
