#pragma once
// What an f_hid gadget function is given in configfs before it is bound. f_hid declares both
// interrupt endpoints with a wMaxPacketSize of its report_length and sends each report written
// to /dev/hidgN as one transfer: report_length is the packet size, not the report's. A report
// as long as the packet size would need a zero-length packet to end its transfer, which a
// libusb host would take for the next answer; shorter ones end it themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "sim/gadget/GadgetFunction.h"

namespace orvanta::sim::gadget {

// A full-speed interrupt endpoint's largest packet, as real instruments and bootloaders declare.
inline constexpr std::size_t kInterruptPacketSize = 64;

struct HidFunctionAttribute {
    std::string name;  // the file in the function's configfs folder
    std::vector<uint8_t> value;
};

// In the order they are written: protocol, subclass, report_length, report_desc.
std::vector<HidFunctionAttribute> hidFunctionAttributes(const GadgetSetup& setup);

}  // namespace orvanta::sim::gadget
