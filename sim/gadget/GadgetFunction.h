#pragma once
// One USB gadget on one port of a device controller (UDC), as the bridge sees it: the host's
// output reports come in as events, input reports go out. Destroying it unbinds the gadget:
// the host sees the device unplugged.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sim/uhid/ReportLayout.h"

namespace orvanta::sim::gadget {

struct GadgetSetup {
    std::string udc;  // the port, for example "dummy_udc.0"
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serialNumber;
    std::string manufacturer;
    std::string product;
    uhid::ReportLayout layout = uhid::ReportLayout::Messages;
    std::vector<uint8_t> descriptor;
};

struct GadgetEvent {
    enum class Type {
        // An output report on the interrupt OUT endpoint: the host's write has already
        // completed. data: the report as the host wrote it, without a report id 0.
        Output,
        // An output report in a SET_REPORT control transfer: the host's write waits (its data
        // stage is NAKed) until acceptSetReport or refuseSetReport. data is empty.
        SetReport,
    };
    Type type = Type::Output;
    std::vector<uint8_t> data;
};

class GadgetFunction {
  public:
    virtual ~GadgetFunction() = default;
    // A descriptor to poll for readability when host requests are pending; -1 if none.
    virtual int pollFd() const = 0;
    // Takes the next host request without blocking; false when none is pending. While a
    // SetReport waits for its decision no further event comes.
    virtual bool nextEvent(GadgetEvent& event) = 0;
    // Reads the waiting SET_REPORT's data: the host's write then completes. The report as the
    // host wrote it, without a report id 0; empty when the host gave up meanwhile.
    virtual std::vector<uint8_t> acceptSetReport() = 0;
    // Stalls the waiting SET_REPORT without reading it: the host's write fails.
    virtual void refuseSetReport() = 0;
    // True when the previous input report has been taken by the host (or none was sent).
    virtual bool readyForInput() const = 0;
    // Hands one input report to the host (report id first for numbered layouts).
    virtual bool sendInput(std::span<const uint8_t> report) = 0;
};

// Makes and binds a gadget; null when it cannot (errno says why).
using GadgetFactory = std::function<std::unique_ptr<GadgetFunction>(const GadgetSetup&)>;

// The kernel's gadget configfs: f_hid for the interrupt layouts, FunctionFS for HalfKay (its
// output report arrives as SET_REPORT on ep0, which this process answers itself).
std::unique_ptr<GadgetFunction> bindConfigfsGadget(const GadgetSetup& setup);

// The UDCs the kernel offers (/sys/class/udc), sorted by name.
std::vector<std::string> availableUdcs();

}  // namespace orvanta::sim::gadget
