#include "presets/PresetTransfer.h"

namespace orvanta {

PresetTransfer::PresetTransfer(DeviceLink& link, const DeviceCatalogue& catalogue)
    : link_(link), catalogue_(catalogue) {}

bool PresetTransfer::expectsReply(uint16_t code) {
    return code == 0x0002 || code == 0x0006 || code == 0x0021;
}

// Placeholders until the preset transfers land.
int PresetTransfer::saveToFile(int32_t, int32_t, int32_t) {
    return 1;
}
int PresetTransfer::loadFromFile(int32_t) {
    return 2;
}

}  // namespace orvanta
