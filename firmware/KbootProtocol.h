#pragma once
// Bootloader over NXP's KBOOT on HID: it shows the kind's own ids, where the running instrument
// shows too, so a device there is the bootloader only when it answers the property queries. It
// erases, reads and writes any range and leaves by its Reset command. Framing in KbootFrames,
// commands in KbootClient.
#include "firmware/Bootloader.h"

namespace orvanta {

class DeviceLink;
class KbootClient;

class KbootProtocol : public Bootloader {
  public:
    KbootProtocol(KbootClient& client, DeviceLink& link);

    bool answers(const BootloaderEntry& entry) override;
    SearchResult find(const BootloaderEntry& entry, const SearchView& view,
                      FoundBootloader& found) override;
    // The client's codes (0, 11, 31-34, 41-48, 51-54, 61-66) or kInterrupted.
    int write(const FoundBootloader& found, const DeviceKind& kind, WriteSteps steps) override;
    int read(const FoundBootloader& found, uint32_t start, std::span<uint8_t> into) override;
    int erase(const FoundBootloader& found, uint32_t byteCount) override;
    int leave(const FoundBootloader& found, const DeviceKind& kind) override;
    uint32_t failureAddress() const override;

  private:
    KbootClient& client_;
    DeviceLink& link_;
};

}  // namespace orvanta
