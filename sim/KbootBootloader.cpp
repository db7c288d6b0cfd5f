// Placeholder until the simulated KBOOT bootloader lands.
#include "sim/RecordingDevice.h"
#include "sim/SimulatedInstrument.h"

namespace orvanta::sim {

std::shared_ptr<VirtualDevice> makeKbootBootloader(SimulatedInstrument& instrument) {
    return std::make_shared<RecordingDevice>(instrument.kind().usbVendorId(),
                                             instrument.kind().usbProductId(), 36);
}

}  // namespace orvanta::sim
