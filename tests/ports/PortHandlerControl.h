// The tests' port-handler library, loaded by the test itself to reach its control
// entries; the program's CPHFunc loads the same file. Reset when taken and when dropped.
#pragma once

#include "TestPortHandler.h"

namespace testsupport {

class PortHandlerControl {
public:
    PortHandlerControl();  // the test fails if the library or an entry is missing
    ~PortHandlerControl();
    PortHandlerControl(const PortHandlerControl&) = delete;
    PortHandlerControl& operator=(const PortHandlerControl&) = delete;

    TestPortHandlerAddPortFn addPort = nullptr;
    TestPortHandlerResetFn reset = nullptr;
    TestPortHandlerSetSwitchFn setSwitch = nullptr;
    TestPortHandlerOpenHandlesFn openHandles = nullptr;
    TestPortHandlerCallsFn calls = nullptr;
    TestPortHandlerModeFn mode = nullptr;

private:
    void* m_library = nullptr;
};

}  // namespace testsupport
