// The Qt application object that the search engine's sockets need for their notifications
// on the thread that runs the command.
#pragma once

#include <memory>

#include <QCoreApplication>

namespace cli {

// A new application object when the process has none yet; null when one exists.
std::unique_ptr<QCoreApplication> EnsureApplication();

}  // namespace cli
