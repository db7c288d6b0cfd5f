#pragma once
#include <cstdint>

#include "devices/PathBuffer.h"
#include "firmware/UpdateOptions.h"

namespace orvanta {

class DeviceCatalogue;
class HalfKayWriter;
class KbootClient;

// The firmware path and the bootloader detection and flashing steps of an update. One per
// process; worker thread only.
class FlashDriver {
  public:
    static constexpr int kSuccess = 0;
    static constexpr int kNoSelectedKind = 1;

    FlashDriver(const DeviceCatalogue& catalogue, HalfKayWriter& halfKay, KbootClient& kboot);

    // True when a bootloader of the selected kind answers now: the HalfKay ids opened (HalfKay
    // kinds), else the KBOOT property queries answered at the kind's ids (up to 1000 ms each).
    bool detectBootloader();
    // True when the file begins with ':' and two hexadecimal digits.
    bool looksLikeHexFile(const char* path);
    // 0, 1, the KBOOT code, or h x 100 + k for HalfKay kinds whose two writers both failed.
    // The KBOOT writer reads back and resets as options say.
    int flashFirmware(const char* path);
    // After a read-back code (61 to 66): the first address it did not confirm.
    uint32_t verifyFailureAddress() const;

    PathBuffer firmwarePath;
    UpdateOptions options;

  private:
    const DeviceCatalogue& catalogue_;
    HalfKayWriter& halfKay_;
    KbootClient& kboot_;
};

}  // namespace orvanta
