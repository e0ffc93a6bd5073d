#include "PortsLayerAtTree.h"

#include <map>
#include <optional>
#include <string>

#include "ports/ComPortNaming.h"
#include "ports/PortRoots.h"

namespace testsupport {

PortsLayerAtTree::PortsLayerAtTree(const FixtureTree& tree)
{
    ports::SetSysfsRoot(tree.path() + "/sys");
    ports::SetDeviceRoot(tree.path() + "/dev");
    ports::SetDosDeviceFolder(tree.Folder("dosdevices"));
    ports::SetComPortTextSource([](int id) -> std::optional<std::string> {
        const std::map<int, std::string> texts{{10700, "COM%d"}, {10701, "KESTRONECOM%d"}};
        const auto at = texts.find(id);
        return at == texts.end() ? std::nullopt : std::optional<std::string>(at->second);
    });
}

PortsLayerAtTree::~PortsLayerAtTree()
{
    ports::SetComPortTextSource({});
    ports::SetSysfsRoot("");
    ports::SetDeviceRoot("");
    ports::SetDosDeviceFolder("");
}

}  // namespace testsupport
