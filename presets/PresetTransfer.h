#pragma once
#include <cstdint>

#include "devices/PathBuffer.h"

namespace orvanta {

class DeviceCatalogue;
class DeviceLink;

// Runs preset and wavetable transfers; holds the path buffer that their dialogs share.
class PresetTransfer {
  public:
    PresetTransfer(DeviceLink& link, const DeviceCatalogue& catalogue);

    // True for the codes that the instrument acknowledges: 0x0002, 0x0006, 0x0021.
    static bool expectsReply(uint16_t code);

    // 0, 1, 2, 3, 4 or 5 (see the save handlers).
    int saveToFile(int32_t bank, int32_t first, int32_t count);
    // 0, 1, 2, 3 or 5.
    int loadFromFile(int32_t bank);

    PathBuffer filePath;

  private:
    DeviceLink& link_;
    const DeviceCatalogue& catalogue_;
};

}  // namespace orvanta
