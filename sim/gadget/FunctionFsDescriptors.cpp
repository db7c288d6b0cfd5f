/*
 * Builds the little-endian byte blocks that describe one HID interface to FunctionFS, and sorts
 * the host's control requests into the answers they get. The HID class descriptor is made in one
 * place and used both inside the full block and as a reply of its own, so the host reads the same
 * nine bytes either way. Nothing here keeps state or does I/O; the caller writes the bytes and
 * carries out the answer.
 */
#include "sim/gadget/FunctionFsDescriptors.h"

#include <linux/usb/functionfs.h>

namespace orvanta::sim::gadget {
namespace {

constexpr uint8_t kInterfaceDescriptor = 0x04;
constexpr uint8_t kEndpointDescriptor = 0x05;
constexpr uint8_t kHidDescriptor = 0x21;
constexpr uint8_t kReportDescriptor = 0x22;
constexpr uint8_t kClassHid = 0x03;
constexpr uint8_t kEndpointIn1 = 0x81;
constexpr uint8_t kInterrupt = 0x03;
constexpr uint16_t kMaxPacket = 64;

constexpr uint8_t kStandardInterfaceIn = 0x81;
constexpr uint8_t kClassInterfaceOut = 0x21;
constexpr uint8_t kGetDescriptor = 0x06;
constexpr uint8_t kSetReport = 0x09;
constexpr uint8_t kSetIdle = 0x0A;
constexpr uint8_t kOutputReportType = 0x02;

void le16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void le32(std::vector<uint8_t>& out, uint32_t v) {
    le16(out, static_cast<uint16_t>(v & 0xFFFF));
    le16(out, static_cast<uint16_t>(v >> 16));
}

// Overwrites four bytes that are already in out, so at + 4 must not exceed its size.
void setLe32(std::vector<uint8_t>& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
}

}  // namespace

std::vector<uint8_t> hidClassDescriptor(std::size_t reportDescriptorLength) {
    std::vector<uint8_t> d{9, kHidDescriptor};
    le16(d, 0x0111);  // HID 1.11
    d.push_back(0);   // no country
    d.push_back(1);   // one class descriptor: the report descriptor
    d.push_back(kReportDescriptor);
    le16(d, static_cast<uint16_t>(reportDescriptorLength));
    return d;
}

std::vector<uint8_t> functionFsDescriptors(std::size_t reportDescriptorLength) {
    std::vector<uint8_t> d;
    le32(d, FUNCTIONFS_DESCRIPTORS_MAGIC_V2);
    le32(d, 0);  // length, set below
    le32(d, FUNCTIONFS_HAS_FS_DESC);
    le32(d, 3);  // full-speed descriptors: interface, HID, endpoint
    // After the type: interface 0, alternate setting 0, one endpoint, HID class, no subclass, no
    // protocol, no name string.
    d.insert(d.end(), {9, kInterfaceDescriptor, 0, 0, 1, kClassHid, 0, 0, 0});
    const auto hid = hidClassDescriptor(reportDescriptorLength);
    d.insert(d.end(), hid.begin(), hid.end());
    d.insert(d.end(), {7, kEndpointDescriptor, kEndpointIn1, kInterrupt});
    le16(d, kMaxPacket);
    d.push_back(1);  // polled every millisecond
    // Offset 4 is the length field behind the magic. It counts the whole block: 16 header bytes +
    // 9 + 9 + 7 = 41.
    setLe32(d, 4, static_cast<uint32_t>(d.size()));
    return d;
}

std::vector<uint8_t> functionFsStrings() {
    std::vector<uint8_t> s;
    le32(s, FUNCTIONFS_STRINGS_MAGIC);
    // The length includes the header itself: four 32-bit fields.
    le32(s, 16);
    le32(s, 0);  // strings
    le32(s, 0);  // languages
    return s;
}

ControlAnswer answerFor(const ControlRequest& r) {
    if (r.requestType == kStandardInterfaceIn && r.request == kGetDescriptor) {
        // The high byte is the descriptor type and the low byte its index, which is ignored:
        // 0x2200 asks for the report descriptor.
        switch (r.value >> 8) {
            case kReportDescriptor:
                return ControlAnswer::ReportDescriptor;
            case kHidDescriptor:
                return ControlAnswer::ClassDescriptor;
            default:
                return ControlAnswer::Stall;
        }
    }
    // Here the high byte is the report type, so 0x0200 is an output report with id 0. One without
    // data stalls, as it has no frame to deliver.
    if (r.requestType == kClassInterfaceOut && r.request == kSetReport &&
        (r.value >> 8) == kOutputReportType && r.length > 0) {
        return ControlAnswer::OutputReport;
    }
    if (r.requestType == kClassInterfaceOut && r.request == kSetIdle && r.length == 0) {
        return ControlAnswer::Acknowledge;
    }
    return ControlAnswer::Stall;
}

}  // namespace orvanta::sim::gadget
