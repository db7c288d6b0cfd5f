#pragma once
// The Qt window with the whole tool behind it on a virtual bus; the dispatcher is served by
// hand, so every handler runs on the test's thread.
#include <QLabel>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "app/RequestDispatcher.h"
#include "app/ToolServices.h"
#include "app/qt/QtMainWindow.h"
#include "devices/KnownKinds.h"
#include "sim/RecordingDevice.h"
#include "sim/VirtualHidBus.h"
#include "tests/support/CountingPause.h"

namespace orvanta::testing {

struct WindowedTool {
    WindowedTool()
        : services(std::make_unique<ToolServices>(kinds.catalogue, bus, pause)),
          window(kinds.catalogue, MainWindow::kVersionText,
                 WindowObservers{.userPrompt = [this] { ++promptCount; },
                                 .status =
                                     [this](const std::string& text) {
                                         statusThread = QThread::currentThread();
                                         ++statusCount;
                                         statuses.push_back(text);
                                     }}),
          dispatcher(kinds.catalogue, window, *services, pause) {
        kinds.catalogue.setProgressSink(&window);
    }

    void attach(const DeviceKind& kind) {
        bus.attach(
            std::make_shared<sim::RecordingDevice>(kind.usbVendorId(), kind.usbProductId(), 65));
    }
    template <typename T = QWidget>
    T* control(const char* name) {
        return window.findChild<T*>(QLatin1String(name));
    }
    QString statusText() { return control<QLabel>(QtMainWindow::kStatusTextName)->text(); }

    KnownKinds kinds;
    sim::VirtualHidBus bus;
    CountingPause pause;
    std::unique_ptr<ToolServices> services;
    std::atomic<QThread*> statusThread{nullptr};
    std::atomic<int> statusCount{0};
    // How often the tool asked the user to act at the instrument.
    std::atomic<int> promptCount{0};
    // Every status text in order; read it only once the window thread is done with it.
    std::vector<std::string> statuses;
    QtMainWindow window;
    RequestDispatcher dispatcher;
};

}  // namespace orvanta::testing
