/*
 * Lists a HID function's settings as file names with the bytes each file gets: numbers as decimal
 * text, the report descriptor as raw binary.
 */
#include "sim/gadget/HidFunctionAttributes.h"

namespace orvanta::sim::gadget {
namespace {

std::vector<uint8_t> text(const std::string& s) {
    return {s.begin(), s.end()};
}

}  // namespace

std::vector<HidFunctionAttribute> hidFunctionAttributes(const GadgetSetup& setup) {
    return {
        {"protocol", text("0")},
        {"subclass", text("0")},
        {"report_length", text(std::to_string(kInterruptPacketSize))},
        {"report_desc", setup.descriptor},
    };
}

}  // namespace orvanta::sim::gadget
