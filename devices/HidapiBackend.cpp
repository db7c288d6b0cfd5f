#include "devices/HidapiBackend.h"

#include "devices/ClaimLock.h"
#include "devices/UsbPort.h"

#include <hidapi.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "devices/HidapiPendingWrite.h"
#include "devices/RawHidDevice.h"
#ifdef _WIN32
#include "devices/HandOffWriteHandle.h"
#include "devices/PendingWriteHandle.h"
#else
#include "devices/WatchedWriteHandle.h"
#include "devices/WriteWatchdog.h"
#endif

namespace orvanta {
namespace {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// hidapi's strings are wide: UTF-32 on Linux, UTF-16 on Windows.
std::string toUtf8(const wchar_t* text) {
    std::string out;
    if (text == nullptr) {
        return out;
    }
    for (const wchar_t* p = text; *p != L'\0'; ++p) {
        char32_t c = static_cast<char32_t>(*p);
        if constexpr (sizeof(wchar_t) == 2) {
            c &= 0xFFFF;
            if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(p[1]) - 0xDC00);
                ++p;
            }
        }
        appendUtf8(out, c > 0x10FFFF ? U'\uFFFD' : c);
    }
    return out;
}

// The library's calls on one open device.
class HidapiRawDevice final : public RawHidDevice {
  public:
    explicit HidapiRawDevice(hid_device* device) : device_(device) {}
    ~HidapiRawDevice() override { hid_close(device_); }
    int write(const uint8_t* data, std::size_t length) override {
        return hid_write(device_, data, length);
    }
    int settleWrite(int timeoutMs) override { return orvanta_hid_settle_write(device_, timeoutMs); }
    int writeWithin(const uint8_t* data, std::size_t length, int timeoutMs) override {
        const int written = orvanta_hid_write_within(device_, data, length, timeoutMs);
        return written == ORVANTA_HID_WRITE_PENDING ? kStillPending : written;
    }
    int finishWrite(int timeoutMs) override {
        const int written = orvanta_hid_finish_write(device_, timeoutMs);
        return written == ORVANTA_HID_WRITE_PENDING ? kStillPending : written;
    }
    void cancelWrite() override { orvanta_hid_cancel_write(device_); }
    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        return hid_read_timeout(device_, buffer, capacity, timeoutMs);
    }
    std::string lastError() override { return toUtf8(hid_error(device_)); }

  private:
    hid_device* device_;
};

// The errno of a failed open, as far as it tells why.
OpenRefusal openRefusalOf(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            return OpenRefusal::NoPermission;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return OpenRefusal::Gone;
        default:
            return OpenRefusal::Other;
    }
}

// The system's own words: errno's where there is one, since hidapi's text wraps them in its
// own sentence about the path.
std::string openFailureReason(int error, std::string libraryText) {
    return error != 0 ? std::string(std::strerror(error)) : std::move(libraryText);
}

}  // namespace

// hidraw's write blocks until the USB transfer ends (it gives up only after about 5 s): the
// watchdog bounds it on the caller's thread. hidapi's Windows backend built here writes
// overlapped within the time-out, leaving the write pending past it; an installed one waits up
// to 1000 ms whatever the time-out, so there each write is handed to a thread.
std::unique_ptr<HidHandle> HidapiBackend::wrap(hid_device* device) {
    auto raw = std::make_unique<HidapiRawDevice>(device);
#if defined(_WIN32) && defined(ORVANTA_HIDAPI_SETTLES_WRITES)
    return makePendingWriteHandle(std::move(raw));
#elif defined(_WIN32)
    return makeHandOffWriteHandle(std::move(raw));
#else
    return makeWatchedWriteHandle(std::move(raw), watchdog_);
#endif
}

HidapiBackend::HidapiBackend() {
#ifndef _WIN32
    watchdog_ = std::make_shared<WriteWatchdog>();
#endif
    // Before any handle exists, so that no writer thread meets the library's lazy start-up.
    // A failure shows as no devices: each later call tries again.
    std::lock_guard lock(libraryMutex_);
    hid_init();
}

std::vector<HidDeviceInfo> HidapiBackend::enumerate(uint16_t vendorId, uint16_t productId) {
    hid_device_info* list = nullptr;
    {
        std::lock_guard lock(libraryMutex_);
        list = hid_enumerate(vendorId, productId);
    }
    std::vector<HidDeviceInfo> found;
    for (const hid_device_info* d = list; d != nullptr; d = d->next) {
        const std::string path = d->path != nullptr ? d->path : "";
        found.push_back(HidDeviceInfo{path, toUtf8(d->serial_number),
                                      toUtf8(d->manufacturer_string), toUtf8(d->product_string),
                                      d->interface_number, d->vendor_id, d->product_id,
                                      usbPortOfHidPath(path)});
    }
    hid_free_enumeration(list);
    return found;
}

HidOpenAttempt HidapiBackend::tryOpenPath(const std::string& path) {
    std::unique_lock lock(libraryMutex_);
    errno = 0;
    hid_device* device = hid_open_path(path.c_str());
#ifdef _WIN32
    const int error = 0;  // the reason is in hidapi's text only
#else
    const int error = errno;  // hidapi's hidraw backend leaves open()'s errno in place
#endif
    if (device != nullptr) {
        lock.unlock();
        return {wrap(device), OpenRefusal::None, {}};
    }
    std::string libraryText = toUtf8(hid_error(nullptr));
    lock.unlock();
    return {nullptr, openRefusalOf(error), openFailureReason(error, std::move(libraryText))};
}

}  // namespace orvanta

namespace orvanta {

ClaimSite HidapiBackend::claimSite() {
    return {machineClaimFolder(), nullptr};
}

}  // namespace orvanta
