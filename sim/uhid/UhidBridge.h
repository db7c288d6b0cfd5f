#pragma once
// Presents the devices of a virtual HID bus to the real HID stack: the bridge is the host of the
// bus and gives each of its devices a uhid device with a matching report descriptor. What the
// real host writes goes to the virtual device; what that device queues goes back as input.
#include <cstddef>
#include <memory>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/VirtualHidBus.h"
#include "sim/uhid/ReportLayout.h"
#include "sim/uhid/UhidPort.h"

namespace orvanta::sim::uhid {

class UhidBridge {
  public:
    // The write time-out given to the virtual device; below the 5 s after which the kernel
    // fails a SET_REPORT that got no reply.
    static constexpr int kDeviceWriteTimeoutMs = 4000;

    UhidBridge(VirtualHidBus& bus, PortFactory factory);
    ~UhidBridge();
    UhidBridge(const UhidBridge&) = delete;
    UhidBridge& operator=(const UhidBridge&) = delete;

    // Brings the uhid devices in line with the bus. A device that left the enumeration keeps its
    // uhid device until the host has closed it (an answer it still has to read is not lost); an
    // unplugged one loses it at once. A new device gets one unless a device with the same ids and
    // serial number (the same instrument) still has one. False when a uhid device could not be
    // created (tried again next time).
    bool sync();
    // Handles every pending host request of every uhid device.
    void serviceEvents();
    // Hands the next waiting input report of each open device to the kernel.
    void sendInputs();
    // True when an open device has input waiting.
    bool hasPendingInput() const;
    std::vector<int> pollFds() const;
    std::size_t uhidDeviceCount() const { return mirrors_.size(); }

  private:
    struct Mirror {
        std::shared_ptr<VirtualDevice> device;
        ReportLayout layout;
        std::unique_ptr<UhidPort> port;
        // Open while the host has the uhid device open; declared after port so that it closes
        // before the uhid device goes.
        std::unique_ptr<HidHandle> handle;
        bool leftBus = false;
    };

    void handle(Mirror& mirror, const PortEvent& event);
    // Gives one output report to the virtual device; true when it took it.
    bool deliver(Mirror& mirror, const std::vector<uint8_t>& report);

    VirtualHidBus& bus_;
    PortFactory factory_;
    std::vector<Mirror> mirrors_;
};

}  // namespace orvanta::sim::uhid
