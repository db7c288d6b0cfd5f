#pragma once
// The firmware services on a virtual bus seen through a wire tap, with counted pauses, a
// progress log and a folder for firmware files.
#include <memory>

#include "app/ToolServices.h"
#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/firmware/WireTap.h"
#include "tests/support/CountingPause.h"

namespace orvanta::testing {

struct FlashRig {
    FlashRig() : tap(bus), services(std::make_unique<ToolServices>(kinds.catalogue, tap, pause)) {
        kinds.catalogue.setProgressSink(&progress);
    }

    // A file of the bytes from address 0 on.
    std::string imageFile(const std::vector<uint8_t>& bytes, const std::string& name = "fw.hex") {
        return files.write(name, hexText({{0, bytes}}));
    }

    KnownKinds kinds;
    sim::VirtualHidBus bus;
    WireTap tap;
    CountingPause pause;
    ProgressLog progress;
    std::unique_ptr<ToolServices> services;
    TempDir files;
};

}  // namespace orvanta::testing
