// The windows whose texts are checked in every language, each opened with sample values the
// way its caller opens it, and shown. The main window is checked on its own, since it needs
// the whole program around it.
//
// To check another window, add one row to the table in FitWindows.cpp.
#pragma once

#include <QWidget>

#include <memory>
#include <span>

class CStringTable;

namespace kestrone::testing {

struct FitWindow {
    const char* name;  // its resource name, for test output and picture files
    std::unique_ptr<QWidget> (*open)(const CStringTable& table);
};

std::span<const FitWindow> WindowsToFit();

}  // namespace kestrone::testing
