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
        {kBrio, 704639, false, false},    {kBrio, 704640, true, false},
        {kBrio, 704641, false, false},    {kBrio, 1220736, false, false},
        {kBrio, 1024128, false, false},   {kNimbus, 704640, false, false},
        {kNimbus, 1220735, false, false}, {kNimbus, 1220736, true, false},
        {kNimbus, 1220737, false, false}, {kNimbus, 1024127, false, false},
        {kNimbus, 1024128, false, true},  {kNimbus, 1024129, false, false},
        {kQuill, 704640, false, false},   {kQuill, 1220736, false, false},
        {kQuill, 1024128, false, false},  {kBrio, 0, false, false},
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
