/*
 * Checks that a simulated instrument's flash is kept in a file of a state folder and can be loaded
 * into another instrument of the same kind. The tests build instruments on a virtual bus, save or
 * load them through a temporary folder and compare the flash bytes or the file names. Kind and
 * serial together decide the file name, and a refused load explains itself in the error string.
 */
#include "sim/SimulationState.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "tests/cli/RunCli.h"

namespace orvanta::sim {
namespace {

using orvanta::testing::readFile;
using orvanta::testing::TempFolder;
using orvanta::testing::writeFile;
using ::testing::HasSubstr;

TEST(SimulationState, FlashSurvivesIntoANewInstrument) {
    KnownKinds kinds;
    VirtualHidBus bus;
    TempFolder folder;
    // Neither level of this path is created here, so the save has to make both.
    const auto stateFolder = folder / "state" / "nested";
    std::string error;
    {
        // This instrument ends with the block, before the second is built, so the bytes can reach
        // the second one only through the saved file.
        SimulatedInstrument before(bus, kinds.dyad2);
        before.flash()[0] = 0x12;
        // First and last byte are marked so that a file cut short or shifted would show.
        before.flash().back() = 0x34;
        ASSERT_TRUE(saveInstrumentState(stateFolder, before, error)) << error;
        EXPECT_EQ(flashStateFile(stateFolder, before).filename(), "dyad-2.flash");
    }
    SimulatedInstrument after(bus, kinds.dyad2);
    ASSERT_TRUE(loadInstrumentState(stateFolder, after, error)) << error;
    ASSERT_EQ(after.flash().size(), kinds.dyad2.flashSize);
    EXPECT_EQ(after.flash()[0], 0x12);
    // A byte that was not written keeps 0xFF, the value a new instrument's flash is filled with.
    EXPECT_EQ(after.flash()[1], 0xFF);
    EXPECT_EQ(after.flash().back(), 0x34);
}

TEST(SimulationState, InstrumentsOfOneKindKeepFilesOfTheirOwn) {
    KnownKinds kinds;
    VirtualHidBus bus;
    // The plain names belong to the empty serial and to BRIO0001, the first serial made up for a
    // Brio. Other serials are added after an @, so two Brios in one folder do not overwrite each
    // other.
    const struct {
        const char* serial;
        const char* flashFile;
        const char* presetFile;
    } cases[] = {{"", "brio.flash", "brio.presets"},
                 {"BRIO0001", "brio.flash", "brio.presets"},
                 {"BRIO0002", "brio@BRIO0002.flash", "brio@BRIO0002.presets"},
                 {"A1", "brio@A1.flash", "brio@A1.presets"}};
    for (const auto& c : cases) {
        SimulatedInstrument instrument(bus, kinds.brio, c.serial);
        EXPECT_EQ(flashStateFile("st", instrument).filename(), c.flashFile) << c.serial;
        EXPECT_EQ(presetStateFile("st", instrument).filename(), c.presetFile) << c.serial;
    }
}

TEST(SimulationState, AMissingFolderLeavesTheInstrumentAsBuilt) {
    KnownKinds kinds;
    VirtualHidBus bus;
    TempFolder folder;
    SimulatedInstrument instrument(bus, kinds.brio);
    std::string error;
    // Nothing saved yet counts as success, not as an error.
    EXPECT_TRUE(loadInstrumentState(folder / "none", instrument, error)) << error;
    EXPECT_EQ(instrument.flash(), std::vector<uint8_t>(kinds.brio.flashSize, 0xFF));
}

TEST(SimulationState, AFlashFileOfAnotherSizeIsRefusedAndChangesNothing) {
    KnownKinds kinds;
    VirtualHidBus bus;
    TempFolder folder;
    // A Brio's flash is 0x40000 = 262144 bytes, a quarter of the Loom's 0x100000 = 1048576. The
    // file holds zeros, so even a partly loaded one would differ from the 0xFF compared below.
    writeFile(folder / "loom.flash", std::string(kinds.brio.flashSize, '\0'));
    SimulatedInstrument loom(bus, kinds.loom);
    std::string error;
    EXPECT_FALSE(loadInstrumentState(folder.path(), loom, error));
    EXPECT_THAT(error, HasSubstr("loom.flash: 262144 bytes, but a Loom's flash holds 1048576"));
    EXPECT_EQ(loom.flash(), std::vector<uint8_t>(kinds.loom.flashSize, 0xFF));
}

TEST(SimulationState, ASaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    KnownKinds kinds;
    VirtualHidBus bus;
    TempFolder folder;
    writeFile(folder / "brio.flash", "old content");
    SimulatedInstrument brio(bus, kinds.brio);
    std::string error;
    ASSERT_TRUE(saveInstrumentState(folder.path(), brio, error)) << error;
    EXPECT_EQ(readFile(folder / "brio.flash").size(), kinds.brio.flashSize);
    // The name with .new added must not remain beside the finished file.
    EXPECT_FALSE(std::filesystem::exists(folder / "brio.flash.new"));
}

}  // namespace
}  // namespace orvanta::sim
