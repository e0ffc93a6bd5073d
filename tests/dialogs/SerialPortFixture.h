// Serial ports for the dialog tests, the benchmark and the screenshots, never this machine's:
// the ports layer is pointed at a fixture tree whose COM links lead to a character device
// that the fixture's sysfs calls a tty with a uart. Presence is decided without opening it.
// The COM names are the ones the window's string table gives (entry 10700), "com<n>" in English.
#pragma once

#include <string>

#include "FixtureTree.h"

namespace testsupport {

class SerialPortFixture {
public:
    SerialPortFixture();
    ~SerialPortFixture();
    SerialPortFixture(const SerialPortFixture&) = delete;
    SerialPortFixture& operator=(const SerialPortFixture&) = delete;

    // Makes COM port n present: a uart node, by the fixture's sysfs.
    void AddPort(int n) const;
    // Makes COM port n lead to `node` (a pseudo-terminal's slave end, say).
    void AddPortAt(int n, const std::string& node) const;

private:
    FixtureTree m_tree;
};

}  // namespace testsupport
