#include "devices/DeviceKind.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta {

DeviceKind::DeviceKind(DeviceCatalogue& catalogue, const char* displayName_, int32_t pictureId_,
                       uint32_t vendorId_, uint32_t productId_, uint8_t features_,
                       uint32_t flashSize_, uint32_t sectorSize_, uint32_t blockSize_,
                       const char* key_, std::initializer_list<BootloaderFamily> bootloaderFamilies)
    : displayName(displayName_),
      pictureId(pictureId_),
      vendorId(vendorId_),
      productId(productId_),
      features(features_),
      flashSize(flashSize_),
      sectorSize(sectorSize_),
      blockSize(blockSize_),
      key(key_) {
    for (BootloaderFamily family : bootloaderFamilies) {
        bootloaders_.push_back(bootloaderEntry(family, ownIds()));
        features |= bit(family == BootloaderFamily::HalfKay ? FeatureHalfKay : FeatureKboot);
    }
    catalogue.add(*this);
}

const BootloaderEntry* DeviceKind::bootloader(BootloaderFamily family) const {
    for (const BootloaderEntry& entry : bootloaders_) {
        if (entry.family == family) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace orvanta
