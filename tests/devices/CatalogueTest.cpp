/*
 * Checks the catalogue of instrument kinds: its table of ids, flash sizes and features, the
 * selected kind, the matching of file names and the search for attached devices. Most tests
 * compare the catalogue with values written out here, so a change to a kind must be made in both
 * places. The search tests attach recording devices to a virtual bus and run discover through a
 * DeviceLink. A counting backend between link and bus shows which enumerations and opens the
 * search makes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devices/DeviceLink.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

// The bus, with every enumeration and every open by path kept in order.
class CountingBackend final : public HidBackend {
  public:
    // Keeps only a reference, so the inner backend must outlive this one.
    explicit CountingBackend(HidBackend& inner) : inner_(inner) {}
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override {
        enumerations.emplace_back(vendorId, productId);
        return inner_.enumerate(vendorId, productId);
    }
    HidOpenAttempt tryOpenPath(const std::string& path) override {
        if (beforeFirstOpen) {
            // The exchange empties the hook before calling it, so it runs once, ahead of the first
            // open. A test can use it to change the bus between the enumeration and that open.
            std::exchange(beforeFirstOpen, {})();
        }
        // Noted before the attempt, so a path that fails to open is listed too.
        openedPaths.push_back(path);
        return inner_.tryOpenPath(path);
    }
    std::vector<std::pair<uint16_t, uint16_t>> enumerations;
    std::vector<std::string> openedPaths;
    std::function<void()> beforeFirstOpen;

  private:
    HidBackend& inner_;
};

// The expected values of one kind. In features, bit 0 stands for the HalfKay bootloader, bit 1 for
// KBOOT, bit 2 for presets and bit 3 for banks: Brio's 7 is the first three, Nimbus's 11 is bits
// 0, 1 and 3.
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

// The rows stand in catalogue order, since the tests use the row number as the kind's index. Dyad
// 1 and Dyad 2 share the key "dyad". Kinds without an update have zero for their flash, sector and
// block sizes.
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
    // The macro expands to the build's list of ids, separated by commas. Comparing whole vectors
    // checks the order and the count as well.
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
    // Both kTable and kindAt are indexed up to 7 below, so a catalogue of another size must stop
    // the test here.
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
        // No search has run yet, so no kind is marked as attached.
        EXPECT_EQ(kind.attached, 0);
        // Asked per kind: the previous row's kind is still selected here.
        EXPECT_EQ(catalogue.offers(i, KindOperation::FirmwareUpdate), row.canUpdate);
        EXPECT_EQ(catalogue.offers(i, KindOperation::PresetFile), row.presets);
        EXPECT_EQ(catalogue.offers(i, KindOperation::Banks), row.banks);
        // Either feature is enough: Brio has presets, Nimbus has banks, and both offer the
        // transfer.
        EXPECT_EQ(catalogue.offers(i, KindOperation::PresetTransfer), row.presets || row.banks);
        // Offered only where KBOOT is the sole feature. Brio and Nimbus have the KBOOT bit too,
        // but their values 7 and 11 rule them out.
        EXPECT_EQ(catalogue.offers(i, KindOperation::KbootBench), row.features == 2);
        catalogue.select(i);
        EXPECT_EQ(catalogue.selectedIndex(), i);
        EXPECT_EQ(&catalogue.selectedKind(), &kind);
        EXPECT_EQ(catalogue.canUpdate(), row.canUpdate);
        EXPECT_EQ(catalogue.hasFeature(DeviceKind::FeaturePresets), row.presets);
        EXPECT_EQ(catalogue.hasFeature(DeviceKind::FeatureBanks), row.banks);
        // hasFeature takes a bit number, not a mask. No row sets a bit above 3, so 4 to 7 must
        // read as false.
        for (int unusedBit = 4; unusedBit < 8; ++unusedBit) {
            EXPECT_FALSE(catalogue.hasFeature(unusedBit));
        }
    }
}

TEST(Catalogue, ListsEachKindsBootloadersInTheOrderAnUpdateTriesThem) {
    KnownKinds kinds;
    // HalfKay is reached by ids common to all kinds that have it, while KBOOT, below, appears
    // under the kind's own ids.
    const BootloaderEntry halfKay{BootloaderFamily::HalfKay, kHalfKayIds, LeaveBy::RebootFrame,
                                  false};
    for (uint32_t i = 0; i < kinds.catalogue.size(); ++i) {
        const DeviceKind& kind = kinds.catalogue.kindAt(i);
        SCOPED_TRACE(kind.displayName);
        const BootloaderEntry kboot{BootloaderFamily::Kboot, kind.ownIds(), LeaveBy::ResetCommand,
                                    true};
        // Brio and Nimbus try HalfKay first and KBOOT second, Dyad 1 and Kite have no bootloader,
        // and the other four have KBOOT alone.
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

    // The flag is set on the kind itself and read back through the catalogue, where Pike has the
    // last index, 7. Index 8 is the first one out of range and reads as not attached.
    kinds.pike.attached = 1;
    EXPECT_EQ(catalogue.isAttached(7), 1);
    EXPECT_EQ(catalogue.isAttached(8), 0);

    EXPECT_FALSE(catalogue.offers(8, KindOperation::FirmwareUpdate));

    catalogue.select(3);
    // An index out of range leaves the earlier selection, 3, in place.
    catalogue.select(8);
    EXPECT_EQ(catalogue.selectedIndex(), 3u);
}

struct KeyCase {
    uint32_t selected;
    const char* path;
    bool expected;
};

// The whole path is searched, so a folder called "brio" or "LOOM" is enough. Because the Dyads
// share a key, a file named for one is accepted for the other. The key must appear unbroken: "bri
// o" fails, and so does "nimbüs", as the ü is not taken for a u.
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
        // The path is compared with the key of the selected kind only, so each case selects its
        // kind first.
        kinds.catalogue.select(c.selected);
        EXPECT_EQ(kinds.catalogue.nameHasKey(c.path), c.expected);
    }
}

TEST(Catalogue, DiscoveryProbesEveryKindAndTheHalfKayIdsForHalfKayKinds) {
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    DeviceLink link(bus);

    // An empty bus gives false: nothing was found.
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
    // One digit per kind in table order: Brio, Nimbus and Loom are marked. The single HalfKay
    // device marks both Brio and Nimbus, because its ids cannot tell which of them it is. Kite's
    // stale mark is gone, so a search also clears flags.
    EXPECT_EQ(attached, "10010010");
    // Ten probes: one per kind, one more for each of the two HalfKay kinds.
    EXPECT_EQ(halfKay->openCount(), 2);
    EXPECT_EQ(loom->openCount(), 1);
    // The search closes what it opened; the link is free for the caller afterwards.
    EXPECT_FALSE(link.isOpen());
}

// A search enumerates the whole bus once and opens what it probes by path from that list:
// every enumeration walks all of the system's devices, each a chance to meet one going away.
TEST(Catalogue, DiscoveryEnumeratesTheBusOnceAndOpensTheProbedDevicesByPath) {
    KnownKinds kinds;
    sim::VirtualHidBus bus;
    // These ids belong to no kind, so the device is listed by the enumeration but must not be
    // opened.
    auto other = std::make_shared<sim::RecordingDevice>(0x046D, 0xC52B, 65);
    auto halfKay = std::make_shared<sim::RecordingDevice>(DeviceCatalogue::halfKayVendorId,
                                                          DeviceCatalogue::halfKayProductId, 1089);
    auto firstLoom = std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 65);
    auto chosenLoom = std::make_shared<sim::RecordingDevice>(0x16D0, 0x0E9F, 65);
    // Both Looms have the same ids; this serial is what lets the choice below pick the second,
    // although the first was attached earlier.
    chosenLoom->setIdentity("LOOM2", "Orvanta", "Loom");
    for (const auto& device : {other, halfKay, firstLoom, chosenLoom}) {
        bus.attach(device);
    }
    CountingBackend counting(bus);
    DeviceLink link(counting);
    const DeviceChoice choice{0x16D0, 0x0E9F, "LOOM2", ""};
    link.choose(&choice);

    EXPECT_TRUE(kinds.catalogue.discover(link));
    // The pair of zeros asks for devices of any vendor and product, so this one call lists the
    // whole bus.
    EXPECT_EQ(counting.enumerations, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 0}}));
    // The HalfKay ids once for each HalfKay kind (Brio, Nimbus), the Loom's the chosen one.
    EXPECT_EQ(counting.openedPaths,
              (std::vector<std::string>{halfKay->path(), halfKay->path(), chosenLoom->path()}));
    EXPECT_EQ(firstLoom->openCount(), 0);
    EXPECT_EQ(other->openCount(), 0);
    EXPECT_EQ(kinds.catalogue.isAttached(kLoom), 1);

    // Listed, then gone before its probe: not found, and the rest of the search goes on.
    counting.enumerations.clear();
    // The first open is that of the HalfKay device for Brio. By then it is in the enumerated list
    // but already off the bus, so the open has to fail without ending the search.
    counting.beforeFirstOpen = [&] { bus.detach(*halfKay); };
    EXPECT_TRUE(kinds.catalogue.discover(link));
    EXPECT_EQ(counting.enumerations.size(), 1u);
    // The search before this one had found the bootloader, so these marks must have been cleared
    // again.
    EXPECT_EQ(kinds.catalogue.isAttached(kBrio), 0);
    EXPECT_EQ(kinds.catalogue.isAttached(kNimbus), 0);
    EXPECT_EQ(kinds.catalogue.isAttached(kLoom), 1);
}

}  // namespace
}  // namespace orvanta
