// The demo finds its samples beside it in the build tree and below share/ once installed,
// wherever the tree lies; it saves into the user's documents or home, and takes --simulate out
// of the arguments that Qt reads.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/demo/DemoArguments.h"
#include "app/demo/SamplesFolder.h"
#include "tests/support/UniqueFolder.h"

namespace orvanta::demo {
namespace {

namespace fs = std::filesystem;

class DemoSamples : public ::testing::Test {
  protected:
    void SetUp() override { root_ = testing::makeUniqueFolder("orvanta-samples-"); }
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
    // The build tree: build/app/qt/orvanta-tool-demo and build/samples.
    fs::create_directories(root_ / "build/app/qt");
    fs::create_directories(root_ / "build/samples");
    EXPECT_EQ(findSamplesFolder(root_ / "build/app/qt", candidates), root_ / "build/samples");
    // A file of the name is not a folder.
    fs::create_directories(root_ / "other/bin");
    std::ofstream(root_ / "samples");
    EXPECT_FALSE(findSamplesFolder(root_ / "other/bin", {"../../samples"}));
}

TEST_F(DemoSamples, SavesIntoTheDocumentsFolderWhenThereIsOneElseHome) {
    const fs::path home = root_ / "home";
    fs::create_directories(home);
    EXPECT_EQ(saveFolder(home / "Documents", home), home);
    EXPECT_EQ(saveFolder({}, home), home);
    std::ofstream(home / "Documents");
    EXPECT_EQ(saveFolder(home / "Documents", home), home);
    fs::remove(home / "Documents");
    fs::create_directories(home / "Documents");
    EXPECT_EQ(saveFolder(home / "Documents", home), home / "Documents");
}

struct ArgumentsCase {
    std::vector<std::string> given;  // after the program name
    std::string simulation;
    std::vector<std::string> forQt;  // after the program name
    bool refused;
};

TEST(DemoArguments, TakesTheSimulationListAndLeavesTheRestToQt) {
    const ArgumentsCase cases[] = {
        {{}, "brio,nimbus", {}, false},
        {{"--simulate", "loom,pike"}, "loom,pike", {}, false},
        {{"--simulate=loom"}, "loom", {}, false},
        {{"-platform", "offscreen", "--simulate", "kite:kboot"},
         "kite:kboot",
         {"-platform", "offscreen"},
         false},
        {{"--simulate"}, "", {}, true},
        {{"--simulate="}, "", {}, true},
        {{"--simulate", "brio", "--simulate", "loom"}, "loom", {}, true},
        {{"--simulated", "x"}, "brio,nimbus", {"--simulated", "x"}, false},
    };
    for (const ArgumentsCase& c : cases) {
        std::vector<std::string> storage = {"orvanta-tool-demo"};
        storage.insert(storage.end(), c.given.begin(), c.given.end());
        std::vector<char*> argv;
        for (std::string& argument : storage) {
            argv.push_back(argument.data());
        }
        const DemoArguments taken = takeDemoArguments(static_cast<int>(argv.size()), argv.data());
        const std::string what = ::testing::PrintToString(c.given);
        EXPECT_EQ(!taken.error.empty(), c.refused) << what;
        if (!c.refused) {
            EXPECT_EQ(taken.simulation, c.simulation) << what;
        }
        ASSERT_FALSE(taken.forQt.empty()) << what;
        EXPECT_EQ(taken.forQt.back(), nullptr) << what;
        std::vector<std::string> forQt(taken.forQt.begin(), taken.forQt.end() - 1);
        std::vector<std::string> expected = {"orvanta-tool-demo"};
        expected.insert(expected.end(), c.forQt.begin(), c.forQt.end());
        EXPECT_EQ(forQt, expected) << what;
    }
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
