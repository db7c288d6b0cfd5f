#pragma once
// The bootloaders a kind's firmware is written through, as plain data of the catalogue: which
// family, at which USB ids it shows, how the instrument leaves it and what it can do besides
// writing. firmware/ picks the protocol's implementation from the family.
#include <cstdint>

namespace orvanta {

struct UsbIds {
    uint16_t vendorId;
    uint16_t productId;
    bool operator==(const UsbIds&) const = default;
};

enum class BootloaderFamily : uint8_t { HalfKay, Kboot };

// How the instrument goes from its bootloader back to its firmware.
enum class LeaveBy : uint8_t {
    RebootFrame,   // the write ends with it, always; a reset on its own sends it too
    ResetCommand,  // a command of its own, which an update may leave out
};

struct BootloaderEntry {
    BootloaderFamily family;
    UsbIds ids;
    LeaveBy leaveBy;
    // Erases and reads flash (and so can verify); otherwise it only writes the whole flash.
    bool erasesAndReads;
    bool operator==(const BootloaderEntry&) const = default;
};

// "HalfKay", "KBOOT": as the texts name the family.
constexpr const char* bootloaderFamilyName(BootloaderFamily family) {
    return family == BootloaderFamily::HalfKay ? "HalfKay" : "KBOOT";
}

// Every HalfKay bootloader shows PJRC's ids, whatever the instrument.
inline constexpr UsbIds kHalfKayIds{0x16C0, 0x0478};

// The entry of a family for a kind whose own ids are ownIds: a KBOOT bootloader shows the
// kind's own ids.
constexpr BootloaderEntry bootloaderEntry(BootloaderFamily family, UsbIds ownIds) {
    return family == BootloaderFamily::HalfKay
               ? BootloaderEntry{family, kHalfKayIds, LeaveBy::RebootFrame, false}
               : BootloaderEntry{family, ownIds, LeaveBy::ResetCommand, true};
}

}  // namespace orvanta
