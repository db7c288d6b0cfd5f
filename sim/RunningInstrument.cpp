// Placeholder until the simulated running instruments land: a silent device at the kind's ids.
#include "sim/RecordingDevice.h"
#include "sim/SimulatedInstrument.h"

namespace orvanta::sim {

std::shared_ptr<VirtualDevice> makeRunningInstrument(SimulatedInstrument& instrument) {
    return std::make_shared<RecordingDevice>(instrument.kind().usbVendorId(),
                                             instrument.kind().usbProductId(), 65);
}

}  // namespace orvanta::sim
