// The demo finds its samples beside it in the build tree and below share/ once installed,
// wherever the tree lies.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>

#include "app/demo/SamplesFolder.h"

namespace orvanta::demo {
namespace {

namespace fs = std::filesystem;

class DemoSamples : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("orvanta-samples-" +
                 std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(DemoSamples, TakesTheFirstFolderThatExistsRelativeToTheProgram) {
    const std::vector<fs::path> candidates = {"../../samples", "../share/orvanta-tool/samples"};
    // Installed: /usr/bin/orvanta-tool-demo and /usr/share/orvanta-tool/samples.
    fs::create_directories(root_ / "usr/bin");
    EXPECT_FALSE(findSamplesFolder(root_ / "usr/bin", candidates));
    fs::create_directories(root_ / "usr/share/orvanta-tool/samples");
    EXPECT_EQ(findSamplesFolder(root_ / "usr/bin", candidates),
              root_ / "usr/share/orvanta-tool/samples");
    // The build tree: build/app/demo/orvanta-tool-demo and build/samples.
    fs::create_directories(root_ / "build/app/demo");
    fs::create_directories(root_ / "build/samples");
    EXPECT_EQ(findSamplesFolder(root_ / "build/app/demo", candidates), root_ / "build/samples");
    // A file of the name is not a folder.
    fs::create_directories(root_ / "other/bin");
    std::ofstream(root_ / "samples");
    EXPECT_FALSE(findSamplesFolder(root_ / "other/bin", {"../../samples"}));
}

TEST(DemoProgramFolder, IsTheFolderOfThisProgram) {
    const auto folder = programFolder();
    ASSERT_TRUE(folder);
#ifdef _WIN32
    EXPECT_TRUE(fs::exists(*folder / "demo_samples_tests.exe"));
#else
    EXPECT_TRUE(fs::exists(*folder / "demo_samples_tests"));
#endif
}

}  // namespace
}  // namespace orvanta::demo
