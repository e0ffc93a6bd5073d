#include "CliStrings.h"

#include <memory>

#include <QCoreApplication>

#include "StringTable.h"

namespace cli {

CliMainWindowLink::Strings LoadEnglishStrings()
{
    const QString file = "/EN/String.ini";
    auto table = std::make_shared<CStringTable>();
    for (const QString& folder : {QCoreApplication::applicationDirPath() + "/Resources",
                                  QString::fromUtf8(KESTRONE_SOURCE_RESOURCES)})
        if (table->Load(folder + file) == CStringTable::kLoaded)
            break;
    // The workers only read the table once it is loaded.
    return [table](int id) { return table->GetString(id); };
}

}  // namespace cli
