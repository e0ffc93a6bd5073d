// Where a program of the project finds its language folders ("Resources"): one rule for the
// window program, the command line and the tests, never a path compiled in from the sources.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Folder of the running executable, from /proc/self/exe, without a trailing slash; empty when
// the system cannot tell. Needs no application object.
std::string ExecutableFolder();

// The "Resources" folder for an executable that lives in exeFolder: exeFolder/Resources when
// that is a folder (build tree, unpacked copy), else exeFolder/../share/kestrone/Resources
// (installed under a prefix), with ".." resolved. Empty when neither is a folder or exeFolder
// is empty.
std::string FindResourcesFolder(const std::string& exeFolder);

// The folders FindResourcesFolder tries for exeFolder, in its order (for messages that say
// where the files were looked for).
std::vector<std::string> ResourcesFolderCandidates(const std::string& exeFolder);

// FindResourcesFolder(ExecutableFolder()).
std::string FindResourcesFolder();

}  // namespace platform
