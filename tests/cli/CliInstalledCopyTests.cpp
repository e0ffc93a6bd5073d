// A copy of the kestrone program outside the build tree finds its string files by the
// program rule alone (beside itself, or ../share/kestrone/Resources), and says which file
// it lacks and where it looked when there are none. Its serial ports lead to an empty
// fixture tree, never to this machine's nodes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "FixtureTree.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

struct Outcome {
    int status = -1;
    std::string output;  // standard output and standard error together
};

class InstalledCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(Bin());
        fs::copy_file(KESTRONE_PROGRAM, Bin() + "/kestrone");
        tree.Folder("dev");
        tree.Folder("sys");
        tree.Folder("config");
    }
    std::string Bin() const { return tree.path() + "/prefix/bin"; }
    void InstallStrings(const std::string& folder) const
    {
        fs::create_directories(folder + "/EN");
        fs::copy_file(std::string(KESTRONE_SOURCE_RESOURCES) + "/EN/String.ini", folder + "/EN/String.ini");
    }
    Outcome Run(const std::string& args) const
    {
        const std::string command = "cd / && env -i PATH=/usr/bin:/bin KESTRONE_DEV_ROOT='" + tree.path() +
                                    "/dev' KESTRONE_SYSFS_ROOT='" + tree.path() + "/sys' XDG_CONFIG_HOME='" +
                                    tree.path() + "/config' '" + Bin() + "/kestrone' " + args + " 2>&1";
        Outcome outcome;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return outcome;
        std::array<char, 512> chunk{};
        while (fgets(chunk.data(), chunk.size(), pipe))
            outcome.output += chunk.data();
        outcome.status = pclose(pipe);
        return outcome;
    }
    FixtureTree tree;
};

TEST_F(InstalledCopy, FindsTheInstalledStringFileAndNamesTheMissingPort)
{
    InstallStrings(tree.path() + "/prefix/share/kestrone/Resources");
    const Outcome outcome = Run("info com:7");
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("serial port 7 is not present"), std::string::npos) << outcome.output;
    // Nothing else on the terminal: no framework warning about a missing application object.
    EXPECT_EQ(outcome.output.find("QCoreApplication"), std::string::npos) << outcome.output;
    EXPECT_EQ(std::count(outcome.output.begin(), outcome.output.end(), '\n'), 1) << outcome.output;
}

TEST_F(InstalledCopy, WithoutStringFilesSaysWhichFileAndWhereItLooked)
{
    const Outcome outcome = Run("info com:7");
    EXPECT_NE(outcome.status, 0);
    EXPECT_EQ(outcome.output.find("is not present"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("EN/String.ini"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(Bin() + "/Resources"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find(tree.path() + "/prefix/share/kestrone/Resources"), std::string::npos)
        << outcome.output;
}

TEST_F(InstalledCopy, AnUnreadableStringFileIsNamed)
{
    const std::string resources = Bin() + "/Resources";
    fs::create_directories(resources + "/EN/String.ini");  // a folder where the file should be
    const Outcome outcome = Run("info com:7");
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("cannot read the string file " + resources + "/EN/String.ini"), std::string::npos)
        << outcome.output;
}

}  // namespace
