#pragma once
// Serves simulated instruments as USB gadgets, one port each: the bridge is the host of the
// virtual bus and gives the device each instrument has on it a gadget on the instrument's port.
// When the instrument restarts (reset button, a bootloader's reboot) its gadget is unbound at
// once and the next one is bound on the same port after a gap, as a device re-enumerates.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "sim/gadget/GadgetFunction.h"

namespace orvanta::sim::gadget {

// Faults of an instrument's bootloaders; each write is counted from 0 whenever one starts.
struct BootloaderFaults {
    // Write k and every later one is refused: a SET_REPORT stalls before its frame is read
    // (the host's write fails); an interrupt report, already taken by the kernel, is lost.
    int64_t refuseFrom = -1;
    // The cable is pulled when write k arrives: the gadget is unbound, the frame lost, and the
    // instrument stays off.
    int64_t unplugAt = -1;
};

struct BridgeTiming {
    std::chrono::milliseconds gap{300};  // from unbinding a gadget to binding its successor
    // HalfKay erases the flash on its first frame: that SET_REPORT is NAKed this long.
    std::chrono::milliseconds firstFrameDelay{1500};
    // A full-speed device sends at most one report per millisecond.
    std::chrono::microseconds inputInterval{1000};
    // How long a restarting device waits for the host to take its last answer.
    std::chrono::milliseconds lastAnswerBound{1000};
    // A bootloader resets a moment after its host has taken the last answer: the host reads
    // it from hidraw before the device leaves (hidapi reports a gone device, not its data).
    std::chrono::milliseconds restartDelay{250};
};

class GadgetBridge {
  public:
    using Clock = std::chrono::steady_clock;

    GadgetBridge(VirtualHidBus& bus, GadgetFactory factory, BridgeTiming timing);
    ~GadgetBridge();
    GadgetBridge(const GadgetBridge&) = delete;
    GadgetBridge& operator=(const GadgetBridge&) = delete;

    // The next port: this instrument on this UDC.
    void addPort(SimulatedInstrument& instrument, std::string udc, BootloaderFaults faults = {});

    // Brings each port in line with its instrument at time now: unbinds gadgets whose device
    // is gone, binds those due. False when a gadget could not be bound (tried again next time).
    bool sync(Clock::time_point now);
    // Handles the host's pending requests and hands out waiting input reports.
    void service(Clock::time_point now);
    // True when work is due soon without a host request (a bind, input, a held SET_REPORT).
    bool busy() const;
    std::vector<int> pollFds() const;
    std::size_t boundCount() const;

  private:
    struct Port {
        SimulatedInstrument* instrument = nullptr;
        std::string udc;
        BootloaderFaults faults;
        std::shared_ptr<VirtualDevice> device;  // served by function, or waiting for it
        uhid::ReportLayout layout = uhid::ReportLayout::Messages;
        bool faulty = false;   // the device is a bootloader, so the faults apply
        bool bindDue = false;  // device waits for its gadget until bindAt
        Clock::time_point bindAt;
        bool everBound = false;
        Clock::time_point unboundAt;
        std::unique_ptr<GadgetFunction> function;
        // Declared after function, so that it closes before the gadget goes.
        std::unique_ptr<HidHandle> handle;
        int64_t writes = 0;
        bool setReportHeld = false;
        Clock::time_point setReportSince;
        bool erased = false;  // the first frame's delay is over
        Clock::time_point nextInput;
        bool restarting = false;
        Clock::time_point restartSince;
        bool answered = false;
        Clock::time_point answeredSince;
    };

    void syncPort(Port& port, Clock::time_point now);
    bool bindIfDue(Port& port, Clock::time_point now);
    void servicePort(Port& port, Clock::time_point now);
    void onOutput(Port& port, std::vector<uint8_t> report, Clock::time_point now);
    void decideSetReport(Port& port, Clock::time_point now);
    void deliver(Port& port, const std::vector<uint8_t>& report);
    void pullCable(Port& port, Clock::time_point now);
    void unbind(Port& port, Clock::time_point now);

    VirtualHidBus& bus_;
    GadgetFactory factory_;
    BridgeTiming timing_;
    std::vector<Port> ports_;
};

}  // namespace orvanta::sim::gadget
