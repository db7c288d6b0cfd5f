#pragma once
#include <cstdint>

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class FirmwareImage;
class IntelHexReader;
class Pause;

// Writes a kind's whole flash block by block through PJRC's HalfKay bootloader.
class HalfKayWriter {
  public:
    HalfKayWriter(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                  const DeviceCatalogue& catalogue, Pause& pause);

    // True when a device with these ids could be opened (closed again at once).
    bool probe(uint16_t vendorId, uint16_t productId);
    // 0 when every data frame was accepted, 1 on any failure.
    int flashFile(uint16_t vendorId, uint16_t productId, const char* path, int32_t flashSize,
                  int32_t blockSize);

  private:
    DeviceLink& link_;
    IntelHexReader& reader_;
    FirmwareImage& image_;
    const DeviceCatalogue& catalogue_;
    Pause& pause_;
};

}  // namespace orvanta
