#include "presets/PresetFiles.h"

#include <gtest/gtest.h>

#include "devices/KnownKinds.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta {
namespace {

TEST(PresetFiles, AcceptExactlyTheSizeOfTheSelectedKind) {
    KnownKinds kinds;
    testing::ScratchFolder folder;
    const struct {
        uint32_t kind;
        long size;
        bool preset;
        bool wavetable;
    } cases[] = {
        {.kind = kBrio, .size = 704639, .preset = false, .wavetable = false},
        {.kind = kBrio, .size = 704640, .preset = true, .wavetable = false},
        {.kind = kBrio, .size = 704641, .preset = false, .wavetable = false},
        {.kind = kBrio, .size = 1220736, .preset = false, .wavetable = false},
        {.kind = kBrio, .size = 1024128, .preset = false, .wavetable = false},
        {.kind = kNimbus, .size = 704640, .preset = false, .wavetable = false},
        {.kind = kNimbus, .size = 1220735, .preset = false, .wavetable = false},
        {.kind = kNimbus, .size = 1220736, .preset = true, .wavetable = false},
        {.kind = kNimbus, .size = 1220737, .preset = false, .wavetable = false},
        {.kind = kNimbus, .size = 1024127, .preset = false, .wavetable = false},
        {.kind = kNimbus, .size = 1024128, .preset = false, .wavetable = true},
        {.kind = kNimbus, .size = 1024129, .preset = false, .wavetable = false},
        {.kind = kQuill, .size = 704640, .preset = false, .wavetable = false},
        {.kind = kQuill, .size = 1220736, .preset = false, .wavetable = false},
        {.kind = kQuill, .size = 1024128, .preset = false, .wavetable = false},
        {.kind = kBrio, .size = 0, .preset = false, .wavetable = false},
    };
    for (const auto& c : cases) {
        const std::string path = folder.path("f" + std::to_string(c.size) + ".orvanta");
        testing::writeSized(path, c.size);
        kinds.catalogue.select(c.kind);
        EXPECT_EQ(PresetFiles::isPresetFile(kinds.catalogue, path.c_str()), c.preset)
            << kinds.catalogue.selectedKind().displayName << " " << c.size;
        EXPECT_EQ(PresetFiles::isWavetableFile(kinds.catalogue, path.c_str()), c.wavetable)
            << kinds.catalogue.selectedKind().displayName << " " << c.size;
    }
}

TEST(PresetFiles, PresetsAreTestedBeforeBanks) {
    KnownKinds kinds;
    DeviceKind both{
        kinds.catalogue,
        "Both",
        1,
        1,
        1,
        DeviceKind::bit(DeviceKind::FeaturePresets) | DeviceKind::bit(DeviceKind::FeatureBanks),
        0,
        0,
        0,
        "both"};
    kinds.catalogue.select(kinds.catalogue.size() - 1);
    testing::ScratchFolder folder;
    testing::writeSized(folder.path("bank.orvanta"), 1220736);
    testing::writeSized(folder.path("presets.orvanta"), 704640);
    EXPECT_FALSE(PresetFiles::isPresetFile(kinds.catalogue, folder.path("bank.orvanta").c_str()));
    EXPECT_TRUE(PresetFiles::isPresetFile(kinds.catalogue, folder.path("presets.orvanta").c_str()));
}

TEST(PresetFiles, AMissingFileIsRefused) {
    KnownKinds kinds;
    kinds.catalogue.select(kNimbus);
    EXPECT_FALSE(PresetFiles::isPresetFile(kinds.catalogue, "/nonexistent/x.orvanta"));
    EXPECT_FALSE(PresetFiles::isWavetableFile(kinds.catalogue, "/nonexistent/x.orvanta"));
}

}  // namespace
}  // namespace orvanta
