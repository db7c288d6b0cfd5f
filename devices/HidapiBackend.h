#pragma once
#include <mutex>

#include "devices/HidBackend.h"

namespace orvanta {

// Real USB HID through hidapi (hidraw on Linux). Writes are bounded by their time-out
// although the library's write has none: see HidapiBackend.cpp.
// hid_exit is never called: a write stuck in the kernel may outlive the backend on its
// writer thread (and on Windows the library would unload under it).
class HidapiBackend final : public HidBackend {
  public:
    HidapiBackend();
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) override;
    std::unique_ptr<HidHandle> open(uint16_t vendorId, uint16_t productId) override;
    HidOpenAttempt tryOpenPath(const std::string& path) override;
    // Every program and user of the machine can open the same instrument.
    ClaimSite claimSite() override;

  private:
    // hidapi keeps one error text per process, freed and replaced by every look-up and open
    // without a lock of its own; a run on many makes these calls from a thread per instrument.
    std::mutex libraryCalls_;
};

}  // namespace orvanta
