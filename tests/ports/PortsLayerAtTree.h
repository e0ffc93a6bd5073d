// Points the ports layer at a fixture tree for one test: its sysfs, its device nodes and its
// COM links folder; the destructor puts everything back to the environment and the defaults.
// The English COM name formats stand beside it for the calls that name a serial port.
#pragma once

#include "FixtureTree.h"
#include "ports/ComPortNaming.h"

namespace testsupport {

// Entries 10700 and 10701 as the English string file gives them.
ports::ComPortNames EnglishComNames();

class PortsLayerAtTree {
public:
    explicit PortsLayerAtTree(const FixtureTree& tree);
    ~PortsLayerAtTree();
    PortsLayerAtTree(const PortsLayerAtTree&) = delete;
    PortsLayerAtTree& operator=(const PortsLayerAtTree&) = delete;
};

}  // namespace testsupport
