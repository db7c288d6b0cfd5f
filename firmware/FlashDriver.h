#pragma once
#include <cstdint>

#include "devices/PathBuffer.h"
#include "firmware/UpdateOptions.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class HalfKayWriter;
class IntelHexReader;
class KbootClient;

// The firmware path and the bootloader detection and flashing steps of an update. One per
// process; worker thread only.
class FlashDriver {
  public:
    static constexpr int kSuccess = 0;
    static constexpr int kNoSelectedKind = 1;
    // A watched interrupt ended the write early; the instrument waits in its bootloader.
    static constexpr int kInterrupted = 2;

    // The file checks of an update, numbered as "Invalid firmware file (N)" shows them.
    static constexpr int kFilePasses = 0;
    static constexpr int kFileLacksKey = 1;
    static constexpr int kFileNotHex = 2;
    static constexpr int kFileDoesNotFit = 3;

    enum class BootloaderCheck {
        NotYet,          // no bootloader of the selected kind answers (yet)
        Found,           // one answers and is the selected instrument's
        SeveralHalfKay,  // more than one HalfKay bootloader: which one is ours cannot be told
    };

    FlashDriver(const DeviceCatalogue& catalogue, DeviceLink& link, IntelHexReader& reader,
                HalfKayWriter& halfKay, KbootClient& kboot);

    // True when a bootloader of the selected kind answers now: the HalfKay ids opened (HalfKay
    // kinds), else the KBOOT property queries answered at the kind's ids (up to 1000 ms each).
    bool detectBootloader();
    // The devices attached at the selected kind's own ids: counted before the update asks for
    // the reset, as checkBootloader's ownBefore.
    int countOwnDevices();
    // One check of the update's wait. As detectBootloader, but every HalfKay bootloader shows
    // the same ids, so one counts for the selected kind only when no device was at the kind's
    // own ids before the reset (it was in its bootloader already) or fewer are there now (one
    // of them has left its firmware); otherwise it may be another instrument's.
    BootloaderCheck checkBootloader(int ownBefore);
    // True when the file begins with ':' and two hexadecimal digits.
    static bool looksLikeHexFile(const char* path);
    // kFilePasses, or the first check the file fails for the selected kind: its path lacks the
    // kind's key, it does not start like Intel HEX, or it does not load completely (every line
    // a record, an end-of-file record, at least one data byte) into the kind's flash. Loads
    // the file into the image.
    int checkFirmwareFile(const char* path);
    // 0, 1, the KBOOT code, or h x 100 + k for HalfKay kinds whose two writers both failed; 2
    // when either writer was interrupted (KBOOT is then not tried). The KBOOT writer reads
    // back and resets as options say.
    int flashFirmware(const char* path);
    // After a read-back code (61 to 66): the first address it did not confirm.
    uint32_t verifyFailureAddress() const;

    PathBuffer firmwarePath;
    UpdateOptions options;

  private:
    const DeviceCatalogue& catalogue_;
    DeviceLink& link_;
    IntelHexReader& reader_;
    HalfKayWriter& halfKay_;
    KbootClient& kboot_;
};

}  // namespace orvanta
