#pragma once
// One device of the kernel's user-space HID driver as the bridge sees it: requests of the host
// come in as events, input reports and answers go out.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace orvanta::sim::uhid {

struct PortEvent {
    enum class Type {
        Open,       // the first host opened the device
        Close,      // the last host closed it
        Output,     // an output report on the interrupt path; the host's write already returned
        SetReport,  // an output report as a control request; the host's write waits for the reply
        GetReport,  // the host asks for a report; it waits for the reply
        Other,      // start, stop and anything newer
    };
    Type type = Type::Other;
    uint32_t requestId = 0;      // SetReport and GetReport: to be echoed in the reply
    bool featureReport = false;  // SetReport and GetReport: a feature, not an output report
    std::vector<uint8_t> data;   // Output and SetReport: exactly as written, report id first
};

struct PortSetup {
    std::string name;
    std::string uniq;  // the serial number hidapi reports
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::vector<uint8_t> descriptor;
};

class UhidPort {
  public:
    // Destroying the port removes the device from the host.
    virtual ~UhidPort() = default;
    // A descriptor to poll for readability when events are pending; -1 if the port has none.
    virtual int pollFd() const = 0;
    // Takes the next pending event without blocking; false when none is pending.
    virtual bool nextEvent(PortEvent& event) = 0;
    // Hands one input report to the kernel (report id first for numbered layouts).
    virtual bool sendInput(std::span<const uint8_t> report) = 0;
    // Ends a SetReport request: the host's write returns its length, or fails.
    virtual void replySetReport(uint32_t requestId, bool accepted) = 0;
    // Ends a GetReport request with an error; simulated devices have no reports to fetch.
    virtual void refuseGetReport(uint32_t requestId) = 0;
};

using PortFactory = std::function<std::unique_ptr<UhidPort>(const PortSetup&)>;

// A device on /dev/uhid, declared as a USB device (so usbhid's quirk list applies to it); null
// when /dev/uhid cannot be opened or the kernel refuses the descriptor (errno says why).
std::unique_ptr<UhidPort> openKernelPort(const PortSetup& setup);

}  // namespace orvanta::sim::uhid
