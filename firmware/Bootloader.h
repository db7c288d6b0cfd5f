#pragma once
// What the tool does with an instrument's bootloader, whichever protocol it speaks: find the one
// that belongs to the instrument worked on, write the loaded image, read a range, erase, leave
// for the firmware. HalfKayProtocol and KbootProtocol implement it beside their framing; which
// one a kind has is catalogue data (BootloaderEntry). Worker thread only.
#include <cstdint>
#include <span>
#include <string>

#include "devices/BootloaderEntry.h"
#include "firmware/BootloaderSearch.h"
#include "firmware/WriteSteps.h"

namespace orvanta {

struct DeviceKind;

// What a search knows: what was attached before the reset prompt, the HalfKay bootloaders
// attached now, and the serial of the instrument a front end named (empty: none).
struct SearchView {
    const UpdateBaseline& baseline;
    std::span<const HidDeviceInfo> halfKayNow;
    const std::string& serial;
};

enum class SearchResult {
    NotYet,   // none that can be the instrument's answers (yet)
    Found,    // one answers and is the instrument's
    Several,  // more than one could be, and which one is ours cannot be told
};

class Bootloader {
  public:
    // Results beside each protocol's own codes, which the status texts show.
    static constexpr int kSuccess = 0;
    // The watched flag ended it after the frame in flight; the instrument waits in its
    // bootloader.
    static constexpr int kInterrupted = -1;
    // The protocol cannot do it; nothing was sent.
    static constexpr int kNotOffered = -2;

    virtual ~Bootloader() = default;

    // True when a bootloader of this entry answers at its ids now, whoever's it is.
    virtual bool answers(const BootloaderEntry& entry) = 0;
    // The bootloader of this entry that is the instrument's, by update's rule.
    virtual SearchResult find(const BootloaderEntry& entry, const SearchView& view,
                              FoundBootloader& found) = 0;
    // Writes the image the last load left through found, the kind's geometry; a found without
    // a path is the first device at its ids (the link's choice holds).
    virtual int write(const FoundBootloader& found, const DeviceKind& kind, WriteSteps steps) = 0;
    // Reads into.size() bytes from start into into.
    virtual int read(const FoundBootloader& found, uint32_t start, std::span<uint8_t> into) = 0;
    // Erases byteCount bytes from address 0.
    virtual int erase(const FoundBootloader& found, uint32_t byteCount) = 0;
    // The instrument leaves the bootloader and starts its firmware.
    virtual int leave(const FoundBootloader& found, const DeviceKind& kind) = 0;
    // After a read that stopped short or differed: the first address it did not confirm.
    virtual uint32_t failureAddress() const = 0;
};

}  // namespace orvanta
