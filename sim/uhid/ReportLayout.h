#pragma once
// The HID report descriptors under which simulated devices appear to the kernel, chosen by the
// shape of the device's output report.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orvanta::sim::uhid {

enum class ReportLayout {
    Messages,  // running instrument: 64-byte input and output reports, no report ids
    HalfKay,   // HalfKay bootloader: one 1088-byte output report, no report id, no input
    Kboot,     // KBOOT over HID: outputs 1 and 2, inputs 3 and 4, 35 bytes after the id
};

// The layout for a virtual device whose output report (report id byte counted) has this length:
// 36 is a KBOOT frame, 1089 a HalfKay block, anything else is taken for 64-byte messages.
ReportLayout layoutForOutputLength(std::size_t outputReportLength);

std::vector<uint8_t> reportDescriptor(ReportLayout layout);

// Whether the layout's reports begin with a report id byte.
bool numbersReports(ReportLayout layout);

// An input report as the kernel takes it: the bytes a host read would return (report id first
// for numbered layouts), zero-padded to the full length the descriptor declares, since the
// kernel drops shorter reports. Empty when the layout has no input report.
std::vector<uint8_t> fullLengthInput(ReportLayout layout, std::span<const uint8_t> report);

}  // namespace orvanta::sim::uhid
