/*
 * Checks that a simulated preset memory comes back equal after a trip through a file, and that a
 * failed load leaves the receiving memory as it was.
 */
#include "sim/PresetMemory.h"

#include <gtest/gtest.h>

#include "devices/KnownKinds.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta {
namespace {

TEST(PresetMemory, SurvivesAFileRoundTripAndRefusesDamagedFiles) {
    KnownKinds kinds;
    sim::PresetMemory memory;
    memory.format(kinds.nimbus);
    memory.store(1, 5, {PresetMessage{}});
    testing::ScratchFolder folder;
    const std::string path = folder.path("state.bin");
    ASSERT_TRUE(memory.saveTo(path));

    sim::PresetMemory loaded;
    ASSERT_TRUE(loaded.loadFrom(path));
    EXPECT_EQ(loaded, memory);

    std::vector<uint8_t> bytes = testing::readBytes(path);
    // One missing byte at the end is enough for the file to be refused.
    bytes.pop_back();
    testing::writeBytes(path, bytes);
    sim::PresetMemory untouched;
    // Formatted for another kind, so that a partly applied load would show against the copy.
    untouched.format(kinds.brio);
    const sim::PresetMemory copy = untouched;
    EXPECT_FALSE(untouched.loadFrom(path));
    EXPECT_FALSE(untouched.loadFrom(folder.path("missing")));
    EXPECT_EQ(untouched, copy);
}

}  // namespace
}  // namespace orvanta
