#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "devices/InterruptFlag.h"
#include "firmware/HalfKayFrames.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class FirmwareImage;
class IntelHexReader;
class Pause;

// Writes a kind's whole flash block by block through PJRC's HalfKay bootloader. One per
// process; worker thread only.
class HalfKayWriter {
  public:
    static constexpr int kFirstBlockBudgetMs = 5000;  // the bootloader erases the flash first
    static constexpr int kBlockBudgetMs = 500;
    static constexpr int kRebootBudgetMs = 500;
    static constexpr int kAttemptPauseMs = 10;

    // Result codes of flashFile.
    static constexpr int kSuccess = 0;
    static constexpr int kFailed = 1;
    static constexpr int kInterrupted = 2;

    HalfKayWriter(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                  const DeviceCatalogue& catalogue, Pause& pause);

    // True when a device with these ids could be opened (closed again at once).
    bool probe(uint16_t vendorId, uint16_t productId);
    // Loads the file and sends every block from 0 to flashSize, then the reboot frame. 0 when
    // every data frame was accepted, 1 on any failure, 2 when the watched flag was set: the
    // block in flight is finished and the bootloader left running, without its reboot frame.
    // Reports progress up to (flashSize - blockSize) * 100 / flashSize.
    int flashFile(uint16_t vendorId, uint16_t productId, const char* path, int32_t flashSize,
                  int32_t blockSize);
    // As flashFile, but through the device at devicePath (HidDeviceInfo::path) and with the
    // image as the last load left it: the file is not read again.
    int flashImage(const std::string& devicePath, int32_t flashSize, int32_t blockSize);

    // Sends only the reboot frame, as long as a data frame of blockSize, to the device at
    // devicePath: the instrument leaves the bootloader without a write. As the first frame of
    // a session it may take as long as a first block. 0 or 1.
    int rebootAt(const std::string& devicePath, int32_t blockSize);

    // From now on flashFile stops after the block in flight once flag is set.
    void watchInterrupts(const InterruptFlag& flag) { interrupt_ = &flag; }

  private:
    int writeBlocks(const char* path, int32_t flashSize, int32_t blockSize);
    int writeImage(int32_t flashSize, int32_t blockSize);
    // True when the bootloader accepted the frame within budgetMs / 10 attempts, 10 ms apart.
    // Frames longer than the longest frame are never sent. The frame is built in place in
    // frameArea(), right behind the report id.
    bool writeFrame(std::span<const uint8_t> frame, int budgetMs);
    bool reboot(std::size_t length);
    std::span<uint8_t> frameArea() { return std::span<uint8_t>(report_).subspan(1); }

    DeviceLink& link_;
    IntelHexReader& reader_;
    FirmwareImage& image_;
    const DeviceCatalogue& catalogue_;
    Pause& pause_;
    const InterruptFlag* interrupt_ = nullptr;
    // The report id, then the frame built in place: nothing is allocated per block.
    std::array<uint8_t, 1 + halfkay::kLongestFrame> report_{};
};

}  // namespace orvanta
