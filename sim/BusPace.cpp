/*
 * Maps a pace's name to its value by exact, case-sensitive match.
 */
#include "sim/BusPace.h"

namespace orvanta::sim {

std::optional<BusPace> busPaceNamed(std::string_view name) {
    if (name == "usb-full-speed") {
        return BusPace::UsbFullSpeed;
    }
    return std::nullopt;
}

}  // namespace orvanta::sim
