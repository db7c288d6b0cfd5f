#pragma once
// What every front end builds below its window, in the order the parts depend on one another:
// the services on the backend, the dispatcher that runs the handlers in them, and the window
// as the catalogue's progress sink. The firmware image inside takes over 1 MiB: build this on
// the heap.
#include "app/MainWindow.h"
#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"

namespace orvanta {

struct ToolCore {
    ToolCore(DeviceCatalogue& catalogue, MainWindow& window, HidBackend& backend, Pause& pause)
        : services(catalogue, backend, pause), dispatcher(catalogue, window, services, pause) {
        catalogue.setProgressSink(&window);
    }
    ToolCore(const ToolCore&) = delete;
    ToolCore& operator=(const ToolCore&) = delete;

    ToolServices services;
    RequestDispatcher dispatcher;
};

}  // namespace orvanta
