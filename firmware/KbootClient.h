#pragma once
#include <cstdint>

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class FirmwareImage;
class IntelHexReader;

// Client of a KBOOT bootloader over HID (36-byte frames, report ids 1 to 3).
class KbootClient {
  public:
    KbootClient(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                const DeviceCatalogue& catalogue);

    // True when a device with these ids opened and answered all four property queries.
    bool queryInfo(uint16_t vendorId, uint16_t productId);
    // 0 on success, else 11, 21, 31-34, 41-48 or 51-54.
    int flashFile(uint16_t vendorId, uint16_t productId, const char* path);

  private:
    DeviceLink& link_;
    IntelHexReader& reader_;
    FirmwareImage& image_;
    const DeviceCatalogue& catalogue_;
};

}  // namespace orvanta
