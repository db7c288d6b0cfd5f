#pragma once
// The selected kind's bootloaders, as the catalogue lists them, and the one rule every command
// that talks to a bootloader uses to pick "this instrument's": update's rule (BootloaderSearch),
// tried in the kind's order. Worker thread only.
#include <string>

#include "devices/BootloaderEntry.h"
#include "firmware/Bootloader.h"
#include "firmware/BootloaderSearch.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;
struct DeviceKind;
class HalfKayProtocol;
class KbootProtocol;

class KindBootloaders {
  public:
    KindBootloaders(const DeviceCatalogue& catalogue, DeviceLink& link, HalfKayProtocol& halfKay,
                    KbootProtocol& kboot);

    // The implementation of a family.
    Bootloader& of(BootloaderFamily family);
    const Bootloader& of(BootloaderFamily family) const;

    // True when a bootloader of the selected kind answers now, whoever's it is.
    bool anyAnswers();
    // What is attached before the reset prompt, for find.
    UpdateBaseline recordBaseline();
    // One check: the first of the kind's bootloaders that finds the instrument's. serial is
    // the instrument a front end named (empty: none). With Found, found says which device it
    // is, and every HalfKay bootloader attached then.
    SearchResult find(const UpdateBaseline& baseline, const std::string& serial,
                      FoundBootloader& found);
    // Right before the work: found is still attached at its path with its serial number, and
    // no HalfKay bootloader has appeared since the check that found it.
    bool confirm(const FoundBootloader& found);

  private:
    std::vector<HidDeviceInfo> halfKayNow(const DeviceKind& kind);

    const DeviceCatalogue& catalogue_;
    DeviceLink& link_;
    HalfKayProtocol& halfKay_;
    KbootProtocol& kboot_;
};

}  // namespace orvanta
