#include "sim/gadget/HidFunctionAttributes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/uhid/ReportLayout.h"

namespace orvanta::sim::gadget {
namespace {

using Bytes = std::vector<uint8_t>;

std::string valueOf(const std::vector<HidFunctionAttribute>& attributes, const std::string& name) {
    for (const auto& a : attributes) {
        if (a.name == name) {
            return {a.value.begin(), a.value.end()};
        }
    }
    return "(none)";
}

// f_hid's report_length is the wMaxPacketSize of both interrupt endpoints. A KBOOT report
// (36 bytes) must travel in a larger packet, so that it ends its transfer itself: with a packet
// as long as the report the kernel sends a zero-length packet after each one, which a libusb
// host pairs with its next command.
TEST(HidFunctionAttributes, InterruptEndpointsCarry64BytePacketsWhateverTheReportLength) {
    for (const auto layout : {uhid::ReportLayout::Messages, uhid::ReportLayout::Kboot}) {
        SCOPED_TRACE(static_cast<int>(layout));
        GadgetSetup setup;
        setup.layout = layout;
        setup.descriptor = uhid::reportDescriptor(layout);
        const auto attributes = hidFunctionAttributes(setup);
        EXPECT_EQ(valueOf(attributes, "report_length"), "64");
        const std::size_t report = uhid::fullLengthInput(layout, {}).size();
        EXPECT_LE(report, kInterruptPacketSize);
        if (layout == uhid::ReportLayout::Kboot) {
            EXPECT_LT(report, kInterruptPacketSize) << "a full packet would need a ZLP after it";
        }
        const auto descriptor = valueOf(attributes, "report_desc");
        EXPECT_EQ(Bytes(descriptor.begin(), descriptor.end()), setup.descriptor);
    }
}

}  // namespace
}  // namespace orvanta::sim::gadget
