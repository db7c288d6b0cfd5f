#pragma once
// Bootloader over PJRC's HalfKay: every HalfKay bootloader shows the same ids, so the one found
// is the one update's rule allows (BootloaderSearch); it only writes the whole flash and
// restarts the instrument with its reboot frame. Framing in HalfKayFrames, blocks in
// HalfKayWriter.
#include "firmware/Bootloader.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
class HalfKayWriter;

class HalfKayProtocol : public Bootloader {
  public:
    static constexpr int kFailed = 1;

    HalfKayProtocol(HalfKayWriter& writer, DeviceLink& link, const DeviceCatalogue& catalogue);

    bool answers(const BootloaderEntry& entry) override;
    SearchResult find(const BootloaderEntry& entry, const SearchView& view,
                      FoundBootloader& found) override;
    // 0, 1 or kInterrupted.
    int write(const FoundBootloader& found, const DeviceKind& kind, WriteSteps steps) override;
    // kNotOffered: HalfKay neither reads nor erases.
    int read(const FoundBootloader& found, uint32_t start, std::span<uint8_t> into) override;
    int erase(const FoundBootloader& found, uint32_t byteCount) override;
    // The reboot frame alone: 0 or 1.
    int leave(const FoundBootloader& found, const DeviceKind& kind) override;
    uint32_t failureAddress() const override { return 0; }

  private:
    HalfKayWriter& writer_;
    DeviceLink& link_;
    const DeviceCatalogue& catalogue_;
};

}  // namespace orvanta
