#include "devices/DeviceKind.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta {

DeviceKind::DeviceKind(DeviceCatalogue& catalogue, const char* displayName_, int32_t pictureId_,
                       uint32_t vendorId_, uint32_t productId_, uint8_t features_,
                       uint32_t flashSize_, uint32_t sectorSize_, uint32_t blockSize_,
                       const char* key_)
    : displayName(displayName_),
      pictureId(pictureId_),
      vendorId(vendorId_),
      productId(productId_),
      features(features_),
      flashSize(flashSize_),
      sectorSize(sectorSize_),
      blockSize(blockSize_),
      key(key_) {
    catalogue.add(*this);
}

}  // namespace orvanta
