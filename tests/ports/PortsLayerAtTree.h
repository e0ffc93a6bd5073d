// Points the ports layer at a fixture tree for one test: its sysfs, its device nodes and its
// COM links folder, with the English COM name formats as the text source; the destructor
// puts everything back to the environment and the defaults.
#pragma once

#include "FixtureTree.h"

namespace testsupport {

class PortsLayerAtTree {
public:
    explicit PortsLayerAtTree(const FixtureTree& tree);
    ~PortsLayerAtTree();
    PortsLayerAtTree(const PortsLayerAtTree&) = delete;
    PortsLayerAtTree& operator=(const PortsLayerAtTree&) = delete;
};

}  // namespace testsupport
