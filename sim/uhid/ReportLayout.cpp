#include "sim/uhid/ReportLayout.h"

#include <algorithm>

namespace orvanta::sim::uhid {
namespace {

constexpr std::size_t kKbootFrameLength = 36;  // report id + 35 bytes
constexpr std::size_t kHalfKayReportLength = 1089;
constexpr std::size_t kMessageLength = 64;

// Short items: tag byte (with the data size in its low two bits) and little-endian data.
constexpr uint8_t kUsagePage16 = 0x06;
constexpr uint8_t kUsage8 = 0x09;
constexpr uint8_t kCollection8 = 0xA1;
constexpr uint8_t kEndCollection = 0xC0;
constexpr uint8_t kLogicalMin8 = 0x15;
constexpr uint8_t kLogicalMax16 = 0x26;
constexpr uint8_t kReportSize8 = 0x75;
constexpr uint8_t kReportCount8 = 0x95;
constexpr uint8_t kReportCount16 = 0x96;
constexpr uint8_t kReportId8 = 0x85;
constexpr uint8_t kInput8 = 0x81;
constexpr uint8_t kOutput8 = 0x91;
constexpr uint8_t kApplication = 0x01;
constexpr uint8_t kDataVariableAbsolute = 0x02;

void header(std::vector<uint8_t>& d, uint16_t vendorPage) {
    d.insert(d.end(),
             {kUsagePage16, static_cast<uint8_t>(vendorPage & 0xFF),
              static_cast<uint8_t>(vendorPage >> 8), kUsage8, 0x01, kCollection8, kApplication,
              kLogicalMin8, 0x00, kLogicalMax16, 0xFF, 0x00, kReportSize8, 0x08});
}

void bytesItem(std::vector<uint8_t>& d, uint8_t mainTag, std::size_t count) {
    if (count < 0x100) {
        d.insert(d.end(), {kReportCount8, static_cast<uint8_t>(count)});
    } else {
        d.insert(d.end(), {kReportCount16, static_cast<uint8_t>(count & 0xFF),
                           static_cast<uint8_t>(count >> 8)});
    }
    d.insert(d.end(), {kUsage8, 0x01, mainTag, kDataVariableAbsolute});
}

void numbered(std::vector<uint8_t>& d, uint8_t id, uint8_t mainTag) {
    d.insert(d.end(), {kReportId8, id});
    bytesItem(d, mainTag, kKbootFrameLength - 1);
}

}  // namespace

ReportLayout layoutForOutputLength(std::size_t outputReportLength) {
    switch (outputReportLength) {
        case kKbootFrameLength:
            return ReportLayout::Kboot;
        case kHalfKayReportLength:
            return ReportLayout::HalfKay;
        default:
            return ReportLayout::Messages;
    }
}

std::vector<uint8_t> reportDescriptor(ReportLayout layout) {
    std::vector<uint8_t> d;
    switch (layout) {
        case ReportLayout::Messages:
            header(d, 0xFFAB);
            bytesItem(d, kInput8, kMessageLength);
            bytesItem(d, kOutput8, kMessageLength);
            break;
        case ReportLayout::HalfKay:
            header(d, 0xFF9C);
            bytesItem(d, kOutput8, kHalfKayReportLength - 1);
            break;
        case ReportLayout::Kboot:
            header(d, 0xFF00);
            numbered(d, 1, kOutput8);
            numbered(d, 2, kOutput8);
            numbered(d, 3, kInput8);
            numbered(d, 4, kInput8);
            break;
    }
    d.push_back(kEndCollection);
    return d;
}

bool numbersReports(ReportLayout layout) {
    return layout == ReportLayout::Kboot;
}

std::vector<uint8_t> fullLengthInput(ReportLayout layout, std::span<const uint8_t> report) {
    std::size_t length = 0;
    switch (layout) {
        case ReportLayout::Messages:
            length = kMessageLength;
            break;
        case ReportLayout::HalfKay:
            return {};
        case ReportLayout::Kboot:
            length = kKbootFrameLength;
            break;
    }
    std::vector<uint8_t> full(std::max(length, report.size()), 0);
    std::copy(report.begin(), report.end(), full.begin());
    return full;
}

}  // namespace orvanta::sim::uhid
