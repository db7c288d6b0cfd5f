#pragma once
// How fast reports move on a virtual bus: as fast as the host asks (the default, which keeps
// tests quick), or as a USB full-speed interrupt endpoint with bInterval 1 allows, one report
// each way per 1 ms frame.
#include <cstdint>
#include <optional>
#include <string_view>

namespace orvanta::sim {

enum class BusPace {
    Unpaced,
    UsbFullSpeed,
};

// The length of one USB full-speed frame.
inline constexpr int64_t kUsbFrameMs = 1;

// The name --sim-pace takes ("usb-full-speed"), or nothing for a name it does not know.
std::optional<BusPace> busPaceNamed(std::string_view name);
// Every name busPaceNamed knows, for a refusal's text.
inline constexpr std::string_view kBusPaceNames = "usb-full-speed";

}  // namespace orvanta::sim
