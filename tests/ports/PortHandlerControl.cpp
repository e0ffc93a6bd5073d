/*
 * Loads the tests' port-handler library, looks up its control entries by name and resets it, both
 * at the start and before letting it go.
 */
#include "PortHandlerControl.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace testsupport {
namespace {

template <typename Fn>
void Resolve(void* library, const char* name, Fn& into)
{
    // dlsym takes a null handle as a search of the whole process, so it is not called without a
    // library.
    into = library ? reinterpret_cast<Fn>(dlsym(library, name)) : nullptr;
    EXPECT_NE(into, nullptr) << name;
}

}  // namespace

PortHandlerControl::PortHandlerControl()
{
    m_library = dlopen(TEST_PORT_HANDLER, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(m_library, nullptr) << dlerror();
    Resolve(m_library, "TestPortHandlerAddPort", addPort);
    Resolve(m_library, "TestPortHandlerReset", reset);
    Resolve(m_library, "TestPortHandlerSetSwitch", setSwitch);
    Resolve(m_library, "TestPortHandlerOpenHandles", openHandles);
    Resolve(m_library, "TestPortHandlerCalls", calls);
    Resolve(m_library, "TestPortHandlerMode", mode);
    if (reset)
        reset();
}

PortHandlerControl::~PortHandlerControl()
{
    // Must precede dlclose, since the entry lies inside the library.
    if (reset)
        reset();
    if (m_library)
        dlclose(m_library);
}

}  // namespace testsupport
