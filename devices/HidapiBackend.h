#pragma once
#include <memory>
#include <mutex>

#include "devices/HidBackend.h"

struct hid_device_;

namespace orvanta {

class WriteWatchdog;

// Real USB HID through hidapi (hidraw on Linux). Writes are bounded by their time-out
// although the library's write has none: see HidapiBackend.cpp.
// hid_exit is never called: with an installed hidapi on Windows a write stuck in the kernel
// may outlive the backend on its writer thread (and the library would unload under it).
// Several threads may share one backend, each with its own handles; a process has one.
class HidapiBackend final : public HidBackend {
  public:
    HidapiBackend();
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    HidOpenAttempt tryOpenPath(const std::string& path) override;
    // Every program and user of the machine can open the same instrument.
    ClaimSite claimSite() override;

  private:
    std::unique_ptr<HidHandle> wrap(hid_device_* device);

    // hidapi's start-up, enumeration and open share its unguarded global state (the global
    // error text among it), so they take turns; reads and writes on the handles stay parallel.
    std::mutex libraryMutex_;
    // Bounds the writes on POSIX, shared with the handles, which may outlive the backend.
    std::shared_ptr<WriteWatchdog> watchdog_;
};

}  // namespace orvanta
