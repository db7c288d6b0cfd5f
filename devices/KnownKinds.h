#pragma once
#include "devices/DeviceCatalogue.h"
#include "devices/DeviceKind.h"

namespace orvanta {

// The catalogue with the eight known kinds, registered in table order by member order.
struct KnownKinds {
    // Feature sets of the table, by name.
    static constexpr uint8_t kPresets = DeviceKind::bit(DeviceKind::FeaturePresets);
    static constexpr uint8_t kBanks = DeviceKind::bit(DeviceKind::FeatureBanks);
    static constexpr uint8_t kNone = 0;

    // Bootloaders, in the order an update tries them: HalfKay first, then KBOOT at the own ids.
    static constexpr BootloaderFamily kHalfKay = BootloaderFamily::HalfKay;
    static constexpr BootloaderFamily kKboot = BootloaderFamily::Kboot;

    DeviceCatalogue catalogue;
    // Name, picture, own ids, features, flash size, sector size, block size, key, bootloaders.
    // clang-format off
    DeviceKind brio{catalogue, "Brio", 151, 0x1FC9, 0x815B, kPresets, 0x40000, 2048, 1024, "brio", {kHalfKay, kKboot}};
    DeviceKind dyad1{catalogue, "Dyad 1", 152, 0x1FC9, 0x815C, kNone, 0, 0, 0, "dyad"};
    DeviceKind kite{catalogue, "Kite", 153, 0x1FC9, 0x815A, kNone, 0, 0, 0, "kite"};
    DeviceKind nimbus{catalogue, "Nimbus", 154, 0x16D0, 0x0DAF, kBanks, 0x40000, 2048, 1024, "nimbus", {kHalfKay, kKboot}};
    DeviceKind dyad2{catalogue, "Dyad 2", 155, 0x16D0, 0x0E9E, kNone, 0x1F000, 1024, 512, "dyad", {kKboot}};
    DeviceKind quill{catalogue, "Quill", 156, 0x16D0, 0x0EA1, kNone, 0x40000, 2048, 1024, "quill", {kKboot}};
    DeviceKind loom{catalogue, "Loom", 157, 0x16D0, 0x0E9F, kNone, 0x100000, 4096, 1024, "loom", {kKboot}};
    DeviceKind pike{catalogue, "Pike", 158, 0x16D0, 0x0EA0, kNone, 0x100000, 4096, 1024, "pike", {kKboot}};
    // clang-format on
};

// Catalogue indexes of the kinds, for code that names one (front ends, simulations, tests).
enum KindIndex : uint32_t {
    kBrio = 0,
    kDyad1 = 1,
    kKite = 2,
    kNimbus = 3,
    kDyad2 = 4,
    kQuill = 5,
    kLoom = 6,
    kPike = 7,
};

}  // namespace orvanta
