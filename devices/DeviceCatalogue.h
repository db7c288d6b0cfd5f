#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "devices/DeviceKind.h"

namespace orvanta {

class DeviceLink;
class ProgressSink;

// What a kind can be asked to do, as the front ends offer it.
enum class KindOperation {
    FirmwareUpdate,  // "Update", and the bench commands that talk to the bootloader: any bootloader
    PresetFile,      // "Save Presets" and "Load Presets"
    Banks,           // the bank and wavetable operations
    PresetTransfer,  // saving or loading presets at all: a preset file or bank A
    // Erasing, reading and verifying flash, and an update that reads back or leaves the
    // instrument in its bootloader: every bootloader of the kind erases, reads and leaves by a
    // command of its own (KBOOT is the kind's only bootloader).
    KbootBench,
};

// The table of known kinds (registration order is identity), the selected kind and the
// queries about it. Built once at start-up; afterwards only the worker thread changes the
// attached flags and the selection.
class DeviceCatalogue {
  public:
    static constexpr uint16_t halfKayVendorId = kHalfKayIds.vendorId;
    static constexpr uint16_t halfKayProductId = kHalfKayIds.productId;

    DeviceCatalogue() = default;
    DeviceCatalogue(const DeviceCatalogue&) = delete;
    DeviceCatalogue& operator=(const DeviceCatalogue&) = delete;

    void add(DeviceKind& kind);
    uint32_t size() const { return static_cast<uint32_t>(kinds_.size()); }
    // Kind i's attached flag; 0 when i is out of range.
    int32_t isAttached(uint32_t i) const;
    // Out-of-range indexes are ignored.
    void select(uint32_t i);
    uint32_t selectedIndex() const { return selected_; }
    DeviceKind& selectedKind() const { return *kinds_[selected_]; }
    const DeviceKind& kindAt(uint32_t i) const { return *kinds_[i]; }
    DeviceKind& kindAt(uint32_t i) { return *kinds_[i]; }
    int32_t pictureIdOf(uint32_t i) const { return kinds_[i]->pictureId; }
    // The one place that decides, from its features and bootloaders, whether a kind offers an
    // operation.
    static bool offers(const DeviceKind& kind, KindOperation operation);
    // False when i is out of range.
    bool offers(uint32_t i, KindOperation operation) const;
    // The selected kind offers a firmware update.
    bool canUpdate() const;
    // Bit n (0 to 7) of the selected kind's features.
    bool hasFeature(int n) const;
    // Every pair of ids a known instrument shows, each once: the kinds' own in catalogue order,
    // then their bootloaders' ids (the HalfKay ids).
    std::vector<UsbIds> knownUsbIds() const;
    // True when the selected kind's key occurs in the ASCII-lower-cased name, folders included.
    bool nameHasKey(std::string_view fileName) const;

    // Probes every kind at its own ids and its bootloaders', all from one enumeration of the
    // bus, and sets the attached flags; true when at least one kind is attached. Worker thread.
    bool discover(DeviceLink& link);

    void setProgressSink(ProgressSink* sink) { progress_ = sink; }
    // The one progress entry point of the transfers: passes value on to the window.
    void reportProgress(int32_t value) const;
    // The same for the read-back that follows a write.
    void reportReadBackStarted() const;
    void reportReadBack(int32_t value) const;

  private:
    std::vector<DeviceKind*> kinds_;
    uint32_t selected_ = 0;
    ProgressSink* progress_ = nullptr;
};

}  // namespace orvanta
