#pragma once
// One open device as the HID library gives it, behind an interface so that the handles' timing
// of writes can be tested, and measured, with a write that completes, fails or hangs at will.
#include <cstddef>
#include <cstdint>
#include <string>

namespace orvanta {

class RawHidDevice {
  public:
    // Closes the device.
    virtual ~RawHidDevice() = default;
    // As hid_write: the bytes written, or -1. May block until the transfer ends.
    virtual int write(const uint8_t* data, std::size_t length) = 0;
    // After write returned -1: the outcome of a write it left pending, waited for until
    // timeoutMs after write began (HidapiPendingWrite.h); -1 when none was pending.
    virtual int settleWrite(int /*timeoutMs*/) { return -1; }
    // A write that waits at most timeoutMs where the library can bound it, left pending past it
    // (kStillPending) until finishWrite or cancelWrite ends it; else write.
    static constexpr int kStillPending = -2;
    virtual int writeWithin(const uint8_t* data, std::size_t length, int /*timeoutMs*/) {
        return write(data, length);
    }
    // After writeWithin left a write pending: its outcome, waited for up to timeoutMs.
    virtual int finishWrite(int /*timeoutMs*/) { return -1; }
    // Ends a write left pending before the device closes.
    virtual void cancelWrite() {}
    // As hid_read_timeout: the length read, 0 on time-out, -1 on error.
    virtual int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) = 0;
    // The library's words for the last failure on this device, read on the thread that saw it.
    virtual std::string lastError() = 0;
};

// A read of device that keeps the library's words for its failure in reason, as every handle's
// read does.
inline int readNotingFailure(RawHidDevice& device, uint8_t* buffer, std::size_t capacity,
                             int timeoutMs, std::string& reason) {
    const int result = device.read(buffer, capacity, timeoutMs);
    if (result < 0) {
        reason = device.lastError();
    }
    return result;
}

}  // namespace orvanta
