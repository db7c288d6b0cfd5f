#pragma once
#include <array>
#include <cstdint>
#include <span>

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

    HalfKayWriter(DeviceLink& link, IntelHexReader& reader, FirmwareImage& image,
                  const DeviceCatalogue& catalogue, Pause& pause);

    // True when a device with these ids could be opened (closed again at once).
    bool probe(uint16_t vendorId, uint16_t productId);
    // Loads the file and sends every block from 0 to flashSize, then the reboot frame. 0 when
    // every data frame was accepted, 1 on any failure. Reports progress up to
    // (flashSize - blockSize) * 100 / flashSize.
    int flashFile(uint16_t vendorId, uint16_t productId, const char* path, int32_t flashSize,
                  int32_t blockSize);

  private:
    bool writeBlocks(const char* path, int32_t flashSize, int32_t blockSize);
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
    // The report id, then the frame built in place: nothing is allocated per block.
    std::array<uint8_t, 1 + halfkay::kLongestFrame> report_{};
};

}  // namespace orvanta
