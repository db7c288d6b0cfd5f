// Placeholder until the simulated HalfKay bootloader lands.
#include "devices/DeviceCatalogue.h"
#include "sim/RecordingDevice.h"
#include "sim/SimulatedInstrument.h"

namespace orvanta::sim {

std::shared_ptr<VirtualDevice> makeHalfKayBootloader(SimulatedInstrument&) {
    return std::make_shared<RecordingDevice>(DeviceCatalogue::halfKayVendorId,
                                             DeviceCatalogue::halfKayProductId, 1089);
}

}  // namespace orvanta::sim
