#pragma once
// Before "Find Devices", a wait for the named instrument (or any known one) to be plugged in:
// for a bench where the instrument is connected after the command is typed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace orvanta {
class DeviceCatalogue;
class DeviceLink;
class Pause;

inline constexpr int kPlugInCheckPauseMs = 500;

// True once a device answers at the ids of kind (its own, and for a HalfKay kind the HalfKay
// ids; every kind's without one) that serial and path, where given, name. Checks at once,
// then every 500 ms while the pauses counted stay below waitMs; onWaiting is called once,
// before the first pause. Nothing is opened.
bool waitForInstrument(DeviceLink& link, const DeviceCatalogue& catalogue,
                       std::optional<uint32_t> kindIndex, const std::string& serial,
                       const std::string& path, int waitMs, Pause& pause,
                       const std::function<void()>& onWaiting);

}  // namespace orvanta
