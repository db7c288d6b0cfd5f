#pragma once
// Which attached bootloader an update may write: every HalfKay bootloader shows the same ids
// whatever the instrument, so one counts only when it can be told to be the selected
// instrument's. Pure rules over enumerations; the bootloaders' find takes them
// (KindBootloaders).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "devices/BootloaderEntry.h"
#include "devices/HidBackend.h"

namespace orvanta {

// The bootloader a check found, as the write must find it again.
struct FoundBootloader {
    BootloaderFamily protocol = BootloaderFamily::HalfKay;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string path;
    std::string serialNumber;
    // HalfKay only: no instrument of the kind ran before the reset prompt, so the one HalfKay
    // bootloader attached was taken although it may be any HalfKay kind's.
    bool kindUnconfirmed = false;
    // Every HalfKay bootloader attached when it was found (it among them): the check ruled the
    // others out, so only one that comes later is a change.
    std::vector<HidDeviceInfo> halfKayAtCheck;
};

// What was attached before the reset prompt.
struct UpdateBaseline {
    std::vector<HidDeviceInfo> halfKay;  // at the HalfKay ids
    std::vector<HidDeviceInfo> own;      // at the kind's own ids (only the chosen one, if any)
};

enum class HalfKayVerdict {
    None,     // no HalfKay bootloader that can be this instrument's
    One,      // exactly one
    Several,  // more than one, and which is ours cannot be told
};

struct HalfKayPick {
    HalfKayVerdict verdict = HalfKayVerdict::None;
    HidDeviceInfo device;  // with One
    bool kindUnconfirmed = false;
};

// Same path and same serial number: the same device, not a newcomer at a freed path.
bool sameDevice(const HidDeviceInfo& a, const HidDeviceInfo& b);

// The HalfKay bootloader among halfKayNow that belongs to the instrument of the baseline.
// With an instrument of the kind attached before the prompt, only a bootloader that was not
// there then counts, that shows none of another instrument's serial (where both are known),
// and where both ports are known, only one on the port of one of
// baseline.own; with none attached, the one HalfKay bootloader counts as the instrument's.
HalfKayPick pickHalfKay(const UpdateBaseline& baseline, std::span<const HidDeviceInfo> halfKayNow);

// The HalfKay bootloader among halfKayNow that shows this serial number, whatever else waits
// at the shared ids or was there before: a named instrument needs no baseline.
HalfKayPick pickHalfKayBySerial(std::span<const HidDeviceInfo> halfKayNow,
                                const std::string& serial);

// True when found is still attached as found (among halfKayNow or ownNow, by its protocol)
// and no HalfKay bootloader has appeared since the check that found it.
bool stillAttached(const FoundBootloader& found, std::span<const HidDeviceInfo> halfKayNow,
                   std::span<const HidDeviceInfo> ownNow);

}  // namespace orvanta
