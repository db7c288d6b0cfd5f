#pragma once
// Which kind went into each HalfKay bootloader the tool saw an instrument reset into, for as
// long as the tool runs: every HalfKay bootloader shows the same ids, so a Brio's cannot be
// told from a Nimbus's by asking it. Worker thread only.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/HidBackend.h"

namespace orvanta {

class DeviceCatalogue;

class BootloaderKinds {
  public:
    // bootloader: one the update found on the port where an instrument of kindIndex ran.
    void remember(const HidDeviceInfo& bootloader, uint32_t kindIndex);
    // The kind remembered for an attached HalfKay bootloader; nothing when it is not known.
    std::optional<uint32_t> kindOf(const HidDeviceInfo& bootloader) const;
    // The instrument left its bootloader: what comes next at that place is not known.
    void forget(const HidDeviceInfo& bootloader);
    // Forgets every bootloader that is not among those attached now.
    void keepOnly(std::span<const HidDeviceInfo> halfKayNow);
    bool empty() const { return entries_.empty(); }

  private:
    struct Entry {
        HidDeviceInfo bootloader;
        uint32_t kindIndex;
    };
    std::vector<Entry> entries_;
};

// After the catalogue's search over attached: a HalfKay kind attached only for a HalfKay
// bootloader that is remembered as another kind's is not attached. Forgets the bootloaders
// that have gone first.
void settleHalfKayKinds(DeviceCatalogue& catalogue, BootloaderKinds& kinds,
                        std::span<const HidDeviceInfo> attached);

// The same place as the update's rule tells it: the same USB port where both are known, else
// the same path and serial number.
bool samePlace(const HidDeviceInfo& a, const HidDeviceInfo& b);

}  // namespace orvanta
