#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "devices/InterruptFlag.h"
#include "firmware/KbootFrames.h"
#include "firmware/WriteSteps.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class FirmwareImage;
class IntelHexReader;

// KBOOT takes both steps of a write; HalfKay always restarts the instrument and reads nothing.
using KbootSteps = WriteSteps;

// Client of a KBOOT bootloader over HID (36-byte frames, report ids 1 to 4). One per process;
// worker thread only, one operation at a time (the frame buffer is shared by all exchanges).
class KbootClient {
  public:
    static constexpr int kFrameWriteTimeoutMs = 1000;
    static constexpr int kAnswerTimeoutMs = 1000;
    static constexpr int kFinalAnswerTimeoutMs = 10000;
    static constexpr int kMaxReportsPerAnswer = 50;
    static constexpr uint32_t kStartAddress = 0;
    static constexpr uint32_t kDataChunkBytes = 32;

    // Result codes of flashFile; a failed step adds its answer's sub-code to its base.
    // The bytes a write of image sends: its extent, not its data byte count, so that gaps and
    // overlapping records neither leave the end of the image unwritten nor run past it.
    static uint32_t writeLength(const FirmwareImage& image);

    static constexpr int kSuccess = 0;
    static constexpr int kNoDevice = 11;
    static constexpr int kUnreadableFile = 21;
    static constexpr int kEraseFailedBase = 30;
    static constexpr int kWriteCommandFailedBase = 40;
    static constexpr int kWriteFinalFailedBase = 44;
    static constexpr int kResetFailedBase = 50;
    static constexpr int kInterrupted = 60;
    // Reading the image back: the ReadMemory command (61-64), the data or the final answer
    // (65), a byte that differs (66).
    static constexpr int kVerifyCommandFailedBase = 60;
    static constexpr int kVerifyIncomplete = 65;
    static constexpr int kVerifyMismatch = 66;

    KbootClient(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                const DeviceCatalogue& catalogue);

    // True when a device with these ids opened and answered each of the four property queries (1,
    // 4, 3, 5), each within 1000 ms. Closes the device again.
    bool queryInfo(uint16_t vendorId, uint16_t productId);
    // The same for the device at devicePath (HidDeviceInfo::path).
    bool queryInfoAt(const std::string& devicePath);
    // The current version the bootloader gave in the last query that it answered, if any.
    std::optional<uint32_t> bootloaderVersion() const { return version_; }
    // Loads the file, erases, writes the image's extent from address 0, resets the device:
    // 0 on success, else 11, 21, 31-34, 41-48 or 51-54, or 60 when the watched flag was set:
    // the frame in flight is finished, the data phase ended and the bootloader left running
    // without a reset. Reports progress up to 100. With steps.verify it reads the written
    // range back before the Reset and compares it (61-66; no Reset then); without steps.reset
    // it sends no Reset.
    int flashFile(uint16_t vendorId, uint16_t productId, const char* path, KbootSteps steps = {});
    // As flashFile, with the image as the last load left it (the file is not read again, so
    // 21 cannot come): through the first device with these ids, or the one at devicePath.
    int flashImage(uint16_t vendorId, uint16_t productId, KbootSteps steps = {});
    int flashImageAt(const std::string& devicePath, KbootSteps steps = {});
    // After a code of 61 to 66: the first address that the read-back did not confirm.
    uint32_t verifyFailureAddress() const { return verifyFailureAddress_; }
    // The bench commands, one session each (open the device at devicePath, command, close).
    // Erases byteCount bytes from address 0: 0, 11 or 31-34.
    int eraseFlashAt(const std::string& devicePath, uint32_t byteCount);
    // Reads into.size() bytes from start with ReadMemory, reporting progress up to 100: 0,
    // 11, 60 when the watched flag was set, 61-64 for the command, 65 when the data stop
    // short (verifyFailureAddress() then tells where).
    int readFlashAt(const std::string& devicePath, uint32_t start, std::span<uint8_t> into);
    // Sends Reset: 0, 11 or 51-54.
    int resetDeviceAt(const std::string& devicePath);

    // From now on flashFile stops after the frame in flight once flag is set.
    void watchInterrupts(const InterruptFlag& flag) { interrupt_ = &flag; }

  private:
    enum class FrameKind { Command, Data };
    // A payload within frame_, or nothing.
    using Answer = std::optional<std::span<const uint8_t>>;

    // The link's write result: -1 on failure, else the bytes written (1000 ms).
    int writeFrame(std::span<const uint8_t> payload, FrameKind kind);
    // Reads up to 50 reports while they come empty, each within timeoutMs.
    Answer readFrame(int timeoutMs);
    Answer sendCommand(uint8_t tag, uint8_t flags, uint32_t first, uint32_t second);
    int checkGenericResponse(const Answer& answer, uint8_t expectedTag) const;
    int eraseRegion(uint32_t startAddress, uint32_t byteCount);
    bool queryOpened();

    std::optional<uint32_t> version_;
    // Runs the steps on the opened device and closes it; loads path first unless it is null.
    int flashOpened(const char* path, KbootSteps steps);
    int writeImage();
    int verifyImage();
    int reset();
    int readData(uint32_t start, std::span<uint8_t> into);

    DeviceLink& link_;
    IntelHexReader& reader_;
    FirmwareImage& image_;
    const DeviceCatalogue& catalogue_;
    const InterruptFlag* interrupt_ = nullptr;
    std::array<uint8_t, kboot::kFrameLength> frame_{};
    std::array<uint8_t, kboot::kCommandPacketLength> packet_{};
    uint32_t writtenLength_ = 0;
    uint32_t verifyFailureAddress_ = 0;
};

}  // namespace orvanta
