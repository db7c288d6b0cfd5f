#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "devices/BootloaderEntry.h"

namespace orvanta {

class DeviceCatalogue;

// One entry of the fixed table of instrument kinds. Registers itself with the catalogue.
// Its bootloaders are listed in the order an update tries them.
struct DeviceKind {
    // Bit numbers of `features`, as DeviceCatalogue::hasFeature takes them.
    enum Feature : int {
        // Set from the bootloaders the kind lists, never given.
        FeatureHalfKay = 0,  // firmware through the HalfKay bootloader at the HalfKay ids
        FeatureKboot = 1,    // firmware through a KBOOT bootloader at the kind's own ids
        FeaturePresets = 2,  // "Save Presets" and "Load Presets"
        FeatureBanks = 3,    // two banks and wavetables
    };
    static constexpr uint8_t bit(Feature feature) { return static_cast<uint8_t>(1u << feature); }

    DeviceKind(DeviceCatalogue& catalogue, const char* displayName, int32_t pictureId,
               uint32_t vendorId, uint32_t productId, uint8_t features, uint32_t flashSize,
               uint32_t sectorSize, uint32_t blockSize, const char* key,
               std::initializer_list<BootloaderFamily> bootloaderFamilies = {});
    DeviceKind(const DeviceKind&) = delete;
    DeviceKind& operator=(const DeviceKind&) = delete;

    bool has(Feature feature) const { return (features & bit(feature)) != 0; }
    uint16_t usbVendorId() const { return static_cast<uint16_t>(vendorId & 0xFFFF); }
    uint16_t usbProductId() const { return static_cast<uint16_t>(productId & 0xFFFF); }
    UsbIds ownIds() const { return {usbVendorId(), usbProductId()}; }
    std::span<const BootloaderEntry> bootloaders() const { return bootloaders_; }
    // The kind's bootloader of this family; null when it has none.
    const BootloaderEntry* bootloader(BootloaderFamily family) const;
    bool hasBootloader(BootloaderFamily family) const { return bootloader(family) != nullptr; }

    const char* displayName;
    int32_t pictureId;
    uint32_t vendorId;
    uint32_t productId;
    uint8_t features;
    uint32_t flashSize;
    uint32_t sectorSize;
    uint32_t blockSize;
    const char* key;
    int32_t attached = 0;

  private:
    std::vector<BootloaderEntry> bootloaders_;
};

}  // namespace orvanta
