#pragma once
#include <cstdint>

#include "devices/PathBuffer.h"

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
    // A watched interrupt ended the write early; the instrument waits in its bootloader.
    static constexpr int kInterrupted = 2;

    FlashDriver(const DeviceCatalogue& catalogue, HalfKayWriter& halfKay, KbootClient& kboot);

    // True when a bootloader of the selected kind answers now: the HalfKay ids opened (HalfKay
    // kinds), else the KBOOT property queries answered at the kind's ids (up to 1000 ms each).
    bool detectBootloader();
    // True when the file begins with ':' and two hexadecimal digits.
    bool looksLikeHexFile(const char* path);
    // 0, 1, the KBOOT code, or h x 100 + k for HalfKay kinds whose two writers both failed; 2
    // when either writer was interrupted (KBOOT is then not tried).
    int flashFirmware(const char* path);

    PathBuffer firmwarePath;

  private:
    const DeviceCatalogue& catalogue_;
    HalfKayWriter& halfKay_;
    KbootClient& kboot_;
};

}  // namespace orvanta
