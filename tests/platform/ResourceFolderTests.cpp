/*
 * Checks how the resource folder is looked up from an executable's folder, on a throwaway prefix
 * tree in the temporary directory: each fixture test starts with only prefix/bin, adds the entries
 * it needs and passes Bin() to the lookup.
 */
#include "platform/ResourceFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class ResourceFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep the trees of parallel runs apart; a leftover under a
        // reused pid is removed before the new tree is built.
        m_root = fs::temp_directory_path() / ("kestrone-resources-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        fs::create_directories(m_root / "prefix" / "bin");
    }
    void TearDown() override { fs::remove_all(m_root); }

    std::string Bin() const { return (m_root / "prefix" / "bin").string(); }
    fs::path m_root;
};

TEST_F(ResourceFolderTest, BesideTheExecutableComesFirst)
{
    fs::create_directories(m_root / "prefix" / "bin" / "Resources");
    // Both places exist here, so the result shows which of them wins.
    fs::create_directories(m_root / "prefix" / "share" / "kestrone" / "Resources");
    EXPECT_EQ(platform::FindResourcesFolder(Bin()), (m_root / "prefix" / "bin" / "Resources").string());
}

TEST_F(ResourceFolderTest, InstalledPlaceRelativeToTheExecutable)
{
    fs::create_directories(m_root / "prefix" / "share" / "kestrone" / "Resources");
    EXPECT_EQ(platform::FindResourcesFolder(Bin()), (m_root / "prefix" / "share" / "kestrone" / "Resources").string());
}

TEST_F(ResourceFolderTest, NothingFoundOrNoFolderGivesEmpty)
{
    // A file named Resources is not a language folder.
    std::ofstream(m_root / "prefix" / "bin" / "Resources") << "x";
    EXPECT_EQ(platform::FindResourcesFolder(Bin()), "");
    EXPECT_EQ(platform::FindResourcesFolder(""), "");
    // Candidates are listed whether or not they exist: the share folder comes second although this
    // test never made it.
    const auto candidates = platform::ResourcesFolderCandidates(Bin());
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1], (m_root / "prefix" / "share" / "kestrone" / "Resources").string());
}

TEST(ExecutableFolder, IsTheFolderOfThisTestProgram)
{
    const std::string folder = platform::ExecutableFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_TRUE(fs::exists(fs::path(folder) / "platform_resource_folder_tests"));
}

}  // namespace
