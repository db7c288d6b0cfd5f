#pragma once
#include <mutex>

#include "devices/HidBackend.h"

namespace orvanta {

// Real USB HID through hidapi (hidraw on Linux). Writes are bounded by their time-out
// although the library's write has none: see HidapiBackend.cpp.
// hid_exit is never called: a write stuck in the kernel may outlive the backend on its
// writer thread (and on Windows the library would unload under it).
// Several threads may share one backend, each with its own handles; a process has one.
class HidapiBackend final : public HidBackend {
  public:
    HidapiBackend();
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    HidOpenAttempt tryOpenPath(const std::string& path) override;
    // Every program and user of the machine can open the same instrument.
    ClaimSite claimSite() override;

  private:
    // hidapi's start-up, enumeration and open share its unguarded global state (the global
    // error text among it), so they take turns; reads and writes on the handles stay parallel.
    std::mutex libraryMutex_;
};

}  // namespace orvanta
