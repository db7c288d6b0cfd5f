#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "devices/PathBuffer.h"
#include "firmware/BootloaderSearch.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/UpdateOptions.h"

namespace orvanta {

class Bootloader;
class DeviceCatalogue;
struct DeviceKind;
class FirmwareImage;
class IntelHexReader;
class KindBootloaders;

// The firmware path and the bootloader detection and flashing steps of an update, through the
// selected kind's bootloaders. One per process; worker thread only.
class FlashDriver {
  public:
    static constexpr int kSuccess = 0;
    static constexpr int kNoSelectedKind = 1;
    // A watched interrupt ended the write early; the instrument waits in its bootloader.
    static constexpr int kInterrupted = 2;

    // The file checks of an update, numbered as "Invalid firmware file (N)" shows them.
    static constexpr int kFilePasses = kFirmwareFilePasses;
    static constexpr int kFileLacksKey = kFirmwareFileLacksKey;
    static constexpr int kFileNotHex = kFirmwareFileNotHex;
    static constexpr int kFileDoesNotFit = kFirmwareFileDoesNotFit;

    enum class BootloaderCheck {
        NotYet,          // no bootloader of the selected kind answers (yet)
        Found,           // one answers and is the selected instrument's
        SeveralHalfKay,  // more than one HalfKay bootloader: which one is ours cannot be told
    };

    FlashDriver(const DeviceCatalogue& catalogue, IntelHexReader& reader,
                KindBootloaders& bootloaders);

    // True when a bootloader of the selected kind answers now: the HalfKay ids opened (HalfKay
    // kinds), else the KBOOT property queries answered at the kind's ids (up to 1000 ms each).
    bool detectBootloader();
    // What is attached before the update asks for the reset, for checkBootloader. Forgets the
    // last bootloader found.
    UpdateBaseline recordBaseline();
    // One check of the update's wait by the kind's bootloaders in order (options.halfKaySerial
    // names the instrument). With Found, found says which device it is; lastFound() keeps it
    // for the front ends.
    BootloaderCheck checkBootloader(const UpdateBaseline& baseline, FoundBootloader& found);
    // Right before the write: found is still attached at its path with its serial number, and
    // no HalfKay bootloader has appeared since the check that found it.
    bool confirmBootloader(const FoundBootloader& found);
    // The bootloader the last check of this update found; nothing before one did.
    const std::optional<FoundBootloader>& lastFound() const { return lastFound_; }
    // True when the file begins with ':' and two hexadecimal digits.
    static bool looksLikeHexFile(const char* path);
    // kFilePasses, or the first check the file fails for the selected kind: its path lacks the
    // kind's key, it does not start like Intel HEX, or it does not load completely (every line
    // a record, an end-of-file record, at least one data byte) into the kind's flash. Loads
    // the file into the image. The file is read once per update: a path that passed for the
    // same kind since the last forgetCheckedFile, with nothing loaded since and the file at
    // the path unchanged (files/FileStamp.h), passes again without being read, its image and
    // lastRead kept; a file replaced meanwhile is checked anew.
    int checkFirmwareFile(const char* path);
    // The update has ended: the next check reads its file again.
    void forgetCheckedFile() { passed_.reset(); }
    // After the last checkFirmwareFile passed: writes the image it loaded (the file is not read
    // again) through found, in found's protocol. A bootloader at the shared HalfKay ids that
    // fails is followed by the kind's next one at its own ids (h x 100 + k when both fail); one
    // found at the own ids is the only one tried. 0, 1, the KBOOT code; 2 when a write was
    // interrupted. KBOOT reads back and resets as options say.
    int flashFirmware(const FoundBootloader& found);
    // What the last checkFirmwareFile found (with kFileDoesNotFit the reader still tells
    // more), for the front ends' explanations.
    const FirmwareFileVerdict& lastFileVerdict() const { return lastFileVerdict_; }
    // The bytes an update of kind sends with image: a bootloader that cannot erase (HalfKay)
    // writes every block of the flash, the others the image up to its extent.
    static long bytesToWrite(const DeviceKind& kind, const FirmwareImage& image);
    // After a read-back code (61 to 66): the first address it did not confirm.
    uint32_t verifyFailureAddress() const;

    PathBuffer firmwarePath;
    UpdateOptions options;

  private:
    const DeviceCatalogue& catalogue_;
    IntelHexReader& reader_;
    KindBootloaders& bootloaders_;
    std::optional<FoundBootloader> lastFound_;
    // The bootloader that did the last write, for its read-back's address.
    Bootloader* lastWriter_ = nullptr;
    FirmwareFileVerdict lastFileVerdict_;
    // The file the last check passed, for which kind, after which of the reader's loads.
    struct PassedFile {
        std::string path;
        uint32_t kindIndex = 0;
        uint64_t load = 0;
    };
    std::optional<PassedFile> passed_;
};

}  // namespace orvanta
