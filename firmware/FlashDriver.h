#pragma once
#include "devices/PathBuffer.h"

namespace orvanta {

class DeviceCatalogue;
class HalfKayWriter;
class KbootClient;

// The firmware path and the bootloader detection and flashing steps of an update.
class FlashDriver {
  public:
    FlashDriver(const DeviceCatalogue& catalogue, HalfKayWriter& halfKay, KbootClient& kboot);

    // True when a bootloader of the selected kind answers now.
    bool detectBootloader();
    // True when the file begins with ':' and two hexadecimal digits.
    bool looksLikeHexFile(const char* path);
    // 0, 1, the KBOOT code, or h x 100 + k for HalfKay kinds.
    int flashFirmware(const char* path);

    PathBuffer firmwarePath;

  private:
    const DeviceCatalogue& catalogue_;
    HalfKayWriter& halfKay_;
    KbootClient& kboot_;
};

}  // namespace orvanta
