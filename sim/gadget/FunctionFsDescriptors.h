#pragma once
// What a FunctionFS HID interface writes to its ep0 before it can be bound, and how it answers
// the host's control requests: pure functions over the bytes.
#include <cstdint>
#include <vector>

namespace orvanta::sim::gadget {

// The full-speed descriptors (v2 format) of one HID interface with one interrupt IN endpoint
// (the host requires one; it never carries data) and a report descriptor of this length.
std::vector<uint8_t> functionFsDescriptors(std::size_t reportDescriptorLength);
// No strings.
std::vector<uint8_t> functionFsStrings();
// The HID class descriptor, as the host asks for it on the interface.
std::vector<uint8_t> hidClassDescriptor(std::size_t reportDescriptorLength);

struct ControlRequest {
    uint8_t requestType = 0;
    uint8_t request = 0;
    uint16_t value = 0;
    uint16_t index = 0;
    uint16_t length = 0;
};

enum class ControlAnswer {
    ReportDescriptor,  // send the report descriptor
    ClassDescriptor,   // send hidClassDescriptor
    OutputReport,      // SET_REPORT of an output report: the bridge decides
    Acknowledge,       // a request without data that changes nothing here (SET_IDLE)
    Stall,             // anything else
};

ControlAnswer answerFor(const ControlRequest& request);

}  // namespace orvanta::sim::gadget
