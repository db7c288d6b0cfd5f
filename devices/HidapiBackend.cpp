#include "devices/HidapiBackend.h"

#include "devices/ClaimLock.h"
#include "devices/UsbPort.h"

#include <hidapi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devices/HidapiPendingWrite.h"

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

// hid_write blocks until the USB transfer ends (hidraw gives up only after about 5 s), so
// each write runs on a writer thread of the handle while the caller waits at most its
// time-out. A write still stuck in the kernel keeps the device; the handle's destruction then
// leaves the writer thread to close it once that write returns.
// A write the caller stopped waiting for may still reach the device. The caller learns that
// when it writes the same report again (a retry): the earlier write's outcome answers it, so
// the report is never sent twice.
struct WriterState {
    std::mutex mutex;
    std::condition_variable changed;
    hid_device* device = nullptr;
    std::vector<unsigned char> job;
    int jobTimeoutMs = 0;
    bool hasJob = false;
    bool busy = false;
    bool stopping = false;
    int result = -1;
    std::vector<unsigned char> lastReport;  // the last report handed to the writer
    bool abandoned = false;                 // its caller stopped waiting
    std::string reason;                     // hidapi's, when result is -1
};

void writerLoop(std::shared_ptr<WriterState> state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->hasJob || state->stopping; });
        if (state->hasJob) {
            state->hasJob = false;
            std::vector<unsigned char> job;
            job.swap(state->job);
            hid_device* device = state->device;
            const int timeoutMs = state->jobTimeoutMs;
            lock.unlock();
            int written = hid_write(device, job.data(), job.size());
            if (written < 0) {
                written = orvanta_hid_settle_write(device, timeoutMs);
            }
            // Read here: the device's last error belongs to the thread that used it last.
            std::string reason = written < 0 ? toUtf8(hid_error(device)) : std::string();
            lock.lock();
            state->result = written;
            state->reason = std::move(reason);
            state->busy = false;
            state->changed.notify_all();
            continue;
        }
        if (state->stopping) {
            hid_close(state->device);
            state->device = nullptr;
            return;
        }
    }
}

class HidapiHandle final : public HidHandle {
  public:
    explicit HidapiHandle(hid_device* device) : state_(std::make_shared<WriterState>()) {
        state_->device = device;
    }

    ~HidapiHandle() override {
        bool stuck = false;
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
            stuck = state_->busy;
            state_->changed.notify_all();
        }
        if (!writer_.joinable()) {
            hid_close(state_->device);
            return;
        }
        if (stuck) {
            writer_.detach();
        } else {
            writer_.join();
        }
    }

    int write(const uint8_t* data, std::size_t length, int timeoutMs) override {
        std::unique_lock lock(state_->mutex);
        const auto timeout = std::chrono::milliseconds(timeoutMs);
        const auto idle = [&] { return !state_->busy; };
        if (!state_->changed.wait_for(lock, timeout, idle)) {
            reason_ = "an earlier write has not completed";
            return -1;  // the earlier write still runs; nothing new is sent
        }
        const bool retry =
            state_->abandoned &&
            std::equal(data, data + length, state_->lastReport.begin(), state_->lastReport.end());
        state_->abandoned = false;
        if (retry && state_->result > 0) {
            return state_->result;
        }
        if (!writer_.joinable()) {
            writer_ = std::thread(writerLoop, state_);
        }
        state_->job.assign(data, data + length);
        state_->lastReport = state_->job;
        state_->jobTimeoutMs = timeoutMs;
        state_->hasJob = true;
        state_->busy = true;
        state_->changed.notify_all();
        if (state_->changed.wait_for(lock, timeout, idle)) {
            if (state_->result < 0) {
                reason_ = state_->reason;
            }
            return state_->result;
        }
        state_->abandoned = true;
        reason_ = writeTimedOutReason(timeoutMs);
        return -1;
    }

    int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) override {
        const int result = hid_read_timeout(state_->device, buffer, capacity, timeoutMs);
        if (result < 0) {
            reason_ = toUtf8(hid_error(state_->device));
        }
        return result;
    }

    std::string failureReason() const override { return reason_; }

  private:
    std::shared_ptr<WriterState> state_;
    std::thread writer_;
    std::string reason_;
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

std::unique_ptr<HidHandle> wrap(hid_device* device) {
    if (device == nullptr) {
        return nullptr;
    }
    return std::make_unique<HidapiHandle>(device);
}

}  // namespace

HidapiBackend::HidapiBackend() {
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
