/*
 * Creates the Qt application object if the process has none, since Qt allows only one.
 */
#include "Cli/CliApplication.h"

namespace cli {

std::unique_ptr<QCoreApplication> EnsureApplication()
{
    if (QCoreApplication::instance())
        return nullptr;
    // Static because QCoreApplication keeps referring to argc and argv as long as it lives.
    static int argc = 1;
    static char name[] = "kestrone";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QCoreApplication>(argc, argv);
}

}  // namespace cli
