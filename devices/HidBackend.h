#pragma once
// The narrow interface through which the device link reaches USB HID: real hidapi in
// production, the virtual bus of sim/ in tests and the demo.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvanta {

// One open HID device. Destroying it closes the device; that is always safe, also right
// after a write that timed out.
class HidHandle {
  public:
    virtual ~HidHandle() = default;
    // Writes one output report; data[0] is the report id. Returns the bytes written, or -1 on
    // an error or when the write did not complete within about timeoutMs.
    virtual int write(const uint8_t* data, std::size_t length, int timeoutMs) = 0;
    // Waits up to timeoutMs for one input report. Returns its length (a leading report id 0
    // is not delivered), 0 on time-out with buffer untouched, -1 on error.
    virtual int read(uint8_t* buffer, std::size_t capacity, int timeoutMs) = 0;
    // Why the last write or read that returned -1 failed, in the system's words ("Broken
    // pipe"); empty when the system gave no reason.
    virtual std::string failureReason() const { return {}; }
};

// The failure reason of a write that did not complete within its time-out, whichever backend.
inline std::string writeTimedOutReason(int timeoutMs) {
    return "not completed within " + std::to_string(timeoutMs) + " ms";
}

// One attached HID interface as the enumeration reports it. Strings are UTF-8; empty when
// the device gives none.
struct HidDeviceInfo {
    std::string path;  // the platform's name for it (the hidraw node on Linux); opens it
    std::string serialNumber;
    std::string manufacturer;
    std::string product;
    int interfaceNumber = -1;  // the USB interface; -1 when unknown
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // The USB port path as the system names it ("1-1", "2-1.3"); empty where the system does
    // not tell, or the device is not on USB.
    std::string port;
};

// Why a device could not be opened.
enum class OpenRefusal {
    None,          // it opened
    Gone,          // nothing at that path (any more)
    NoPermission,  // this user may not open it
    Other,
};

struct HidOpenAttempt {
    std::unique_ptr<HidHandle> handle;  // null when refused
    OpenRefusal refusal = OpenRefusal::None;
    std::string reason;  // when refused: the system's words ("Permission denied"), may be empty
};

// Told when an operation has claimed a device of the backend and before it lets it go: a
// simulation that keeps its instruments' memory in files reads and writes them under the claim.
class ClaimWatcher {
  public:
    virtual ~ClaimWatcher() = default;
    virtual void claimed(const HidDeviceInfo& device) = 0;
    virtual void releasing(const HidDeviceInfo& device) = 0;
};

// Where the claims on a backend's devices live (devices/InstrumentClaims.h).
struct ClaimSite {
    // Empty: the devices are this process's own, and nothing is claimed.
    std::string folder;
    ClaimWatcher* watcher = nullptr;
};

class HidBackend {
  public:
    virtual ~HidBackend() = default;
    // Where claims on its devices are kept; by default nowhere.
    virtual ClaimSite claimSite() { return {}; }
    // The attached devices with these ids, in enumeration order; an id of 0 takes any, so
    // (0, 0) lists every device at once.
    virtual std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId) = 0;
    // Opens the device with this path (HidDeviceInfo::path), or says why it cannot.
    virtual HidOpenAttempt tryOpenPath(const std::string& path) = 0;

    // The same, null when it is gone or cannot be opened.
    std::unique_ptr<HidHandle> openPath(const std::string& path) {
        return tryOpenPath(path).handle;
    }

    // How many devices with these ids are attached (whether or not they can be opened).
    std::size_t count(uint16_t vendorId, uint16_t productId) {
        return enumerate(vendorId, productId).size();
    }
};

}  // namespace orvanta
