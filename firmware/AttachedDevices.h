#pragma once
// Every device at the ids of each kind that discovery marked attached, with its state. A
// running instrument and its KBOOT bootloader share the ids; a KBOOT property query tells them
// apart, sent to all such devices at once, so that the listing takes about one query's time
// (up to 100 ms) whatever the bench. A device at the HalfKay ids is one HalfKay bootloader of
// no kind in particular, since every HalfKay kind presents the same ids there.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceLink.h"

namespace orvanta {

class DeviceCatalogue;
struct DeviceKind;
class HidBackend;
class LinkObserver;
class Pause;

enum class AttachedState { Running, HalfKayBootloader, KbootBootloader };

struct AttachedDevice {
    const DeviceKind* kind = nullptr;  // null for a HalfKay bootloader
    AttachedState state = AttachedState::Running;
    HidDeviceInfo device;
    // A KBOOT bootloader's current version, as its property query gave it.
    std::optional<uint32_t> bootloaderVersion;
};

// Where the listing reaches the devices: the backend for the queries, which each open a handle
// of their own, the observer that sees their traffic (may be null), the pause the answer time
// is counted in.
struct ListingBus {
    HidBackend& backend;
    LinkObserver* observer;
    Pause& pause;
};

// In catalogue order, each kind's devices in enumeration order, the HalfKay bootloaders last.
// With serial, path or port, only the devices they name; with onlyKind, only that kind's (and, for
// a HalfKay kind, the HalfKay bootloaders). onKnown, when given, gets each device in that order as
// soon as it and every one before it are known. Worker thread.
std::vector<AttachedDevice> listAttached(
    const DeviceCatalogue& catalogue, DeviceLink& link, const ListingBus& bus,
    const std::string& serial, const std::string& path,
    const std::function<void(const AttachedDevice&)>& onKnown = {},
    std::optional<uint32_t> onlyKind = std::nullopt, const std::string& port = {});

}  // namespace orvanta
