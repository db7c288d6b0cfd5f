// orvanta-cli with the paths users have: absolute paths as the system writes them (C:\... on
// Windows) through folders and files named in any letters, for updates, saves and loads.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "files/Utf8Paths.h"
#include "tests/cli/RunCli.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const fs::path kSamples = ORVANTA_SAMPLES_DIR;

// A folder inside the test's folder, named in letters outside ASCII.
fs::path lettersFolder(const TempFolder& folder) {
    const fs::path inside = folder.path() / pathFromUtf8("Fírmware Grüße ñ 音色");
    fs::create_directory(inside);
    return inside;
}

std::string absoluteText(const fs::path& path) {
    const std::string text = utf8FromPath(fs::absolute(path));
#ifdef _WIN32
    EXPECT_TRUE(text.size() > 3 && text[1] == ':' && text[2] == '\\') << text;
#endif
    return text;
}

struct LettersUpdate {
    const char* simulate;
    const char* device;
    const char* sample;
    const char* copyAs;  // holds the kind's key, as the update asks
    const char* flashFile;
    friend void PrintTo(const LettersUpdate& c, std::ostream* os) { *os << c.simulate; }
};

class CliPathsUpdate : public ::testing::TestWithParam<LettersUpdate> {};

TEST_P(CliPathsUpdate, TakesAFileInAFolderNamedInAnyLetters) {
    const LettersUpdate& c = GetParam();
    TempFolder folder;
    const fs::path inside = lettersFolder(folder);
    const fs::path file = inside / pathFromUtf8(c.copyAs);
    fs::copy_file(kSamples / c.sample, file);
    const std::string state = absoluteText(inside / pathFromUtf8("état"));

    const CliResult update = runCli({"update", absoluteText(file), "--device", c.device,
                                     "--simulate", c.simulate, "--sim-state", state},
                                    folder.path());
    ASSERT_EQ(update.exitCode, 0) << update.out << update.err;
    EXPECT_EQ(update.outLines().back(), "Updated successfully");

    const CliResult inspect =
        runCli({"inspect", absoluteText(file), "--bin", "Abbild-ü.bin"}, inside);
    ASSERT_EQ(inspect.exitCode, 0) << inspect.err;
    const std::vector<uint8_t> image = readFile(inside / pathFromUtf8("Abbild-ü.bin"));
    const std::vector<uint8_t> flash = readFile(pathFromUtf8(state) / c.flashFile);
    ASSERT_GT(image.size(), 0u);
    ASSERT_GT(flash.size(), image.size());
    EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
}

INSTANTIATE_TEST_SUITE_P(Bootloaders, CliPathsUpdate,
                         ::testing::Values(LettersUpdate{"brio:halfkay", "brio", "brio-demo.hex",
                                                         "brio-Grüße.hex", "brio.flash"},
                                           LettersUpdate{"loom:kboot", "loom", "loom-demo.hex",
                                                         "loom-ñandú.hex", "loom.flash"}));

TEST(CliPaths, SavesAndLoadsAFileNamedInAnyLetters) {
    TempFolder folder;
    const fs::path inside = lettersFolder(folder);
    const std::string saved = absoluteText(inside / pathFromUtf8("Présets Ü"));
    const std::vector<std::string> sim = {"--device", "brio",        "--simulate",
                                          "brio",     "--sim-state", "st"};
    auto run = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), sim.begin(), sim.end());
        return runCli(arguments, folder.path());
    };

    const CliResult save = run({"save", saved});
    ASSERT_EQ(save.exitCode, 0) << save.out << save.err;
    EXPECT_EQ(save.outLines().back(), "File saved successfully");
    const fs::path file = pathFromUtf8(saved + ".orvanta");
    EXPECT_EQ(readFile(file).size(), 704640u);

    const CliResult load = run({"load", utf8FromPath(file)});
    ASSERT_EQ(load.exitCode, 0) << load.out << load.err;
    EXPECT_EQ(load.outLines().back(), "File loaded successfully");
}

// Names in messages come back in the letters they were given.
TEST(CliPaths, AMissingFileIsNamedInItsOwnLetters) {
    TempFolder folder;
    const CliResult result = runCli(
        {"update", "brio-Ärger.hex", "--device", "brio", "--simulate", "brio"}, folder.path());
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_THAT(result.err, HasSubstr("brio-Ärger.hex: no such file"));
}

#ifdef _WIN32
// Without --simulate the command line uses hidapi's Windows backend; these machines have no
// instrument, and no permission can be the reason on Windows.
TEST(CliPaths, ListOnUsbWithoutInstrumentsSaysSoPlainly) {
    TempFolder folder;
    const CliResult result = runCli({"list"}, folder.path());
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.outLines(), ElementsAre("Searching for devices...", "No devices found"));
    EXPECT_THAT(result.err, HasSubstr("No known instrument answered"));
    EXPECT_THAT(result.err, ::testing::Not(HasSubstr("hidraw")));
    EXPECT_THAT(result.err, ::testing::Not(HasSubstr("udev")));
}
#endif

}  // namespace
}  // namespace orvanta::testing
