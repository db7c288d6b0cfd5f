#pragma once
// The whole tool on a virtual bus with a recording window: what handler tests build on.
#include <memory>

#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "devices/KnownKinds.h"
#include "sim/VirtualHidBus.h"
#include "tests/support/CountingPause.h"
#include "tests/support/RecordingWindow.h"

namespace orvanta::testing {

struct Tool {
    explicit Tool(sim::BusTiming timing = sim::BusTiming::Instant)
        : bus(timing),
          window(kinds.catalogue),
          services(std::make_unique<ToolServices>(kinds.catalogue, bus, pause)),
          dispatcher(kinds.catalogue, window, *services, pause) {
        kinds.catalogue.setProgressSink(&window);
    }

    DeviceCatalogue& catalogue() { return kinds.catalogue; }

    // Runs "Find Devices", then selects kind i; the test checks the outcome.
    void findAndSelect(uint32_t kindIndex) {
        dispatcher.findDevices();
        dispatcher.selectDevice(kindIndex);
    }

    KnownKinds kinds;
    sim::VirtualHidBus bus;
    CountingPause pause;
    RecordingWindow window;
    std::unique_ptr<ToolServices> services;
    RequestDispatcher dispatcher;
};

}  // namespace orvanta::testing
