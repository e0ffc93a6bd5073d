#include "PortsLayerAtTree.h"

#include "ports/PortRoots.h"

namespace testsupport {

ports::ComPortNames EnglishComNames() { return {"COM%d", "KESTRONECOM%d"}; }

PortsLayerAtTree::PortsLayerAtTree(const FixtureTree& tree)
{
    ports::SetSysfsRoot(tree.path() + "/sys");
    ports::SetDeviceRoot(tree.path() + "/dev");
    ports::SetDosDeviceFolder(tree.Folder("dosdevices"));
}

PortsLayerAtTree::~PortsLayerAtTree()
{
    ports::SetSysfsRoot("");
    ports::SetDeviceRoot("");
    ports::SetDosDeviceFolder("");
}

}  // namespace testsupport
