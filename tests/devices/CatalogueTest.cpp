#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/DeviceLink.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

struct KindRow {
    const char* name;
    const char* key;
    int32_t pictureId;
    uint16_t vendorId;
    uint16_t productId;
    uint8_t features;
    uint32_t flashSize;
    uint32_t sectorSize;
    uint32_t blockSize;
    bool canUpdate;
    bool presets;
    bool banks;
};

const KindRow kTable[] = {
    {"Brio", "brio", 151, 0x1FC9, 0x815B, 7, 0x40000, 2048, 1024, true, true, false},
    {"Dyad 1", "dyad", 152, 0x1FC9, 0x815C, 0, 0, 0, 0, false, false, false},
    {"Kite", "kite", 153, 0x1FC9, 0x815A, 0, 0, 0, 0, false, false, false},
    {"Nimbus", "nimbus", 154, 0x16D0, 0x0DAF, 11, 0x40000, 2048, 1024, true, false, true},
    {"Dyad 2", "dyad", 155, 0x16D0, 0x0E9E, 2, 0x1F000, 1024, 512, true, false, false},
    {"Quill", "quill", 156, 0x16D0, 0x0EA1, 2, 0x40000, 2048, 1024, true, false, false},
    {"Loom", "loom", 157, 0x16D0, 0x0E9F, 2, 0x100000, 4096, 1024, true, false, false},
    {"Pike", "pike", 158, 0x16D0, 0x0EA0, 2, 0x100000, 4096, 1024, true, false, false},
};

// The build draws and carries the pictures by its own list of ids: one per kind, the same.
TEST(Catalogue, PictureIdsAreTheBuildsList) {
    KnownKinds kinds;
    const std::vector<int32_t> built = {ORVANTA_PICTURE_IDS};
    std::vector<int32_t> catalogued;
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        catalogued.push_back(kinds.catalogue.pictureIdOf(i));
    }
    EXPECT_EQ(catalogued, built);
}

TEST(Catalogue, HoldsTheEightKindsInTableOrderAndAnswersForTheSelectedOne) {
    KnownKinds kinds;
    DeviceCatalogue& catalogue = kinds.catalogue;
    ASSERT_EQ(catalogue.size(), 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        const KindRow& row = kTable[i];
        SCOPED_TRACE(row.name);
        const DeviceKind& kind = catalogue.kindAt(i);
        EXPECT_STREQ(kind.displayName, row.name);
        EXPECT_STREQ(kind.key, row.key);
        EXPECT_EQ(catalogue.pictureIdOf(i), row.pictureId);
        EXPECT_EQ(kind.usbVendorId(), row.vendorId);
        EXPECT_EQ(kind.usbProductId(), row.productId);
        EXPECT_EQ(kind.features, row.features);
        EXPECT_EQ(kind.flashSize, row.flashSize);
        EXPECT_EQ(kind.sectorSize, row.sectorSize);
        EXPECT_EQ(kind.blockSize, row.blockSize);
        EXPECT_EQ(kind.attached, 0);
        // Asked per kind: the previous row's kind is still selected here.
        EXPECT_EQ(catalogue.offers(i, KindOperation::FirmwareUpdate), row.canUpdate);
        EXPECT_EQ(catalogue.offers(i, KindOperation::PresetFile), row.presets);
        EXPECT_EQ(catalogue.offers(i, KindOperation::Banks), row.banks);
        EXPECT_EQ(catalogue.offers(i, KindOperation::PresetTransfer), row.presets || row.banks);
        EXPECT_EQ(catalogue.offers(i, KindOperation::KbootBench), row.features == 2);
        catalogue.select(i);
        EXPECT_EQ(catalogue.selectedIndex(), i);
        EXPECT_EQ(&catalogue.selectedKind(), &kind);
        EXPECT_EQ(catalogue.canUpdate(), row.canUpdate);
        EXPECT_EQ(catalogue.hasFeature(DeviceKind::FeaturePresets), row.presets);
        EXPECT_EQ(catalogue.hasFeature(DeviceKind::FeatureBanks), row.banks);
        for (int unusedBit = 4; unusedBit < 8; ++unusedBit) {
            EXPECT_FALSE(catalogue.hasFeature(unusedBit));
        }
    }
}

TEST(Catalogue, ListsEachKindsBootloadersInTheOrderAnUpdateTriesThem) {
    KnownKinds kinds;
    const BootloaderEntry halfKay{BootloaderFamily::HalfKay, kHalfKayIds, LeaveBy::RebootFrame,
                                  false};
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        const DeviceKind& kind = kinds.catalogue.kindAt(i);
        SCOPED_TRACE(kind.displayName);
        const BootloaderEntry kboot{BootloaderFamily::Kboot, kind.ownIds(), LeaveBy::ResetCommand,
                                    true};
        const std::vector<BootloaderEntry> expected =
            i == kBrio || i == kNimbus  ? std::vector{halfKay, kboot}
            : i == kDyad1 || i == kKite ? std::vector<BootloaderEntry>{}
                                        : std::vector{kboot};
        EXPECT_EQ(std::vector(kind.bootloaders().begin(), kind.bootloaders().end()), expected);
        // The feature bits follow the list.
        EXPECT_EQ(kind.has(DeviceKind::FeatureHalfKay),
                  kind.hasBootloader(BootloaderFamily::HalfKay));
        EXPECT_EQ(kind.has(DeviceKind::FeatureKboot), kind.hasBootloader(BootloaderFamily::Kboot));
    }
}

TEST(Catalogue, StartsWithBrioSelectedAndIgnoresIndexesOutOfRange) {
    KnownKinds kinds;
    DeviceCatalogue& catalogue = kinds.catalogue;
    EXPECT_EQ(catalogue.selectedIndex(), 0u);
    EXPECT_STREQ(catalogue.selectedKind().displayName, "Brio");

    kinds.pike.attached = 1;
    EXPECT_EQ(catalogue.isAttached(7), 1);
    EXPECT_EQ(catalogue.isAttached(8), 0);

    EXPECT_FALSE(catalogue.offers(8, KindOperation::FirmwareUpdate));

    catalogue.select(3);
    catalogue.select(8);
    EXPECT_EQ(catalogue.selectedIndex(), 3u);
}

struct KeyCase {
    uint32_t selected;
    const char* path;
    bool expected;
};

TEST(Catalogue, FindsTheKeyAnywhereInTheLowerCasedPath) {
    const KeyCase cases[] = {
        {kBrio, "C:\\Firmware\\BRIO_1.2.hex", true},
        {kBrio, "C:\\brio\\update.hex", true},
        {kBrio, "C:\\Firmware\\bri o.hex", false},
        {kBrio, "/home/user/BrIo.orb", true},
        {kDyad1, "/fw/dyad-2.hex", true},
        {kDyad2, "/fw/DYAD_1.hex", true},
        {kLoom, "D:\\fw\\pike_2.0.hex", false},
        {kLoom, "D:\\LOOM\\update.hex", true},
        {kNimbus, "/fw/nimbüs.hex", false},
    };
    KnownKinds kinds;
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.path);
        kinds.catalogue.select(c.selected);
        EXPECT_EQ(kinds.catalogue.nameHasKey(c.path), c.expected);
    }
}

TEST(Catalogue, DiscoveryProbesEveryKindAndTheHalfKayIdsForHalfKayKinds) {
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    DeviceLink link(bus);

    EXPECT_FALSE(kinds.catalogue.discover(link));

    auto halfKay = std::make_shared<sim::RecordingDevice>(DeviceCatalogue::halfKayVendorId,
                                                          DeviceCatalogue::halfKayProductId, 1089);
    auto loom = std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 65);
    bus.attach(halfKay);
    bus.attach(loom);
    kinds.kite.attached = 1;  // stale flag from an earlier search

    EXPECT_TRUE(kinds.catalogue.discover(link));
    std::string attached;
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        attached += kinds.catalogue.isAttached(i) ? '1' : '0';
    }
    EXPECT_EQ(attached, "10010010");
    // Ten probes: one per kind, one more for each of the two HalfKay kinds.
    EXPECT_EQ(halfKay->openCount(), 2);
    EXPECT_EQ(loom->openCount(), 1);
    EXPECT_FALSE(link.isOpen());
}

}  // namespace
}  // namespace orvanta
