#pragma once
// Sees every open, close, report written and report read on the device link, for a trace of
// what went over the wire. The link calls it on the worker thread, after each step.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "devices/HidBackend.h"

namespace orvanta {

class LinkObserver {
  public:
    virtual ~LinkObserver() = default;
    // A probe opened and closed at once (found) or found nothing.
    virtual void probed(uint16_t vendorId, uint16_t productId, bool found) = 0;
    virtual void opened(uint16_t vendorId, uint16_t productId, bool ok) = 0;
    virtual void openedPath(const std::string& path, bool ok) = 0;
    virtual void closed() = 0;
    // report[0] is the report id; result is the link's write result (-1 on failure).
    virtual void wrote(std::span<const uint8_t> report, int result) = 0;
    // result is the read's result; data holds the bytes stored when it is above 0. With
    // idInData, data[0] is the report id; otherwise the report had id 0, which was dropped.
    virtual void read(std::span<const uint8_t> data, int result, bool idInData, int timeoutMs) = 0;
    // The system's reason for a write or read that failed, just before its wrote or read;
    // empty when the system gave none. Nothing by default.
    virtual void failedBecause(const std::string& /*reason*/) {}
    // An enumeration (or count) of the devices at these ids found these. Nothing by default.
    virtual void enumerated(uint16_t /*vendorId*/, uint16_t /*productId*/,
                            const std::vector<HidDeviceInfo>& /*devices*/) {}
};

}  // namespace orvanta
