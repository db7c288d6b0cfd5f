#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/HidBackend.h"
#include "devices/LinkObserver.h"

namespace orvanta {

// One of several devices at the same ids, as a front end picks it: by serial number when that
// is given (it survives a restart into a bootloader at the same ids), else by path.
struct DeviceChoice {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serialNumber;
    std::string path;
};

// The process's one connection to a HID device: at most one current device. Worker thread
// only; not safe for two threads at once.
class DeviceLink {
  public:
    static constexpr int kMessageLength = 64;
    static constexpr uint8_t kMessageReportId = 0;
    static constexpr int kMessageTimeoutMs = 1000;

    explicit DeviceLink(HidBackend& backend) : backend_(backend) {}
    DeviceLink(const DeviceLink&) = delete;
    DeviceLink& operator=(const DeviceLink&) = delete;

    // Opens and at once closes the first device with these ids; true when it could be opened.
    bool probe(uint16_t vendorId, uint16_t productId);
    // Every attached device, from one enumeration of the bus: a search that probes many ids
    // takes them from it with probeAmong instead of enumerating again for each. The observer
    // is not told; it sees the probes.
    std::vector<HidDeviceInfo> enumerateAll();
    // As probe, with the device taken from attached (enumerateAll's) and opened by its path.
    bool probeAmong(const std::vector<HidDeviceInfo>& attached, uint16_t vendorId,
                    uint16_t productId);
    // Makes the first device with these ids current; false, and none current, on failure.
    bool open(uint16_t vendorId, uint16_t productId);
    // Makes the device with this path (HidDeviceInfo::path) current; false, and none current,
    // on failure.
    bool openPath(const std::string& path);
    // The attached devices with these ids in enumeration order, and their number. Nothing is
    // opened; the current device stays as it is.
    std::vector<HidDeviceInfo> enumerate(uint16_t vendorId, uint16_t productId);
    int count(uint16_t vendorId, uint16_t productId);
    // The attached devices with these ids that probe and open may take: all of them in
    // enumeration order, or only the chosen one when a choice holds for these ids.
    std::vector<HidDeviceInfo> candidates(uint16_t vendorId, uint16_t productId);
    // The device that probe and open with these ids take now (the chosen one, else the first),
    // or nothing when there is none. Nothing is opened, and the observer is not told.
    std::optional<HidDeviceInfo> identify(uint16_t vendorId, uint16_t productId);
    // Closes the current device; nothing when there is none.
    void close();
    bool isOpen() const { return current_ != nullptr; }
    // Everything the link does is also shown to observer from now on; null: to nobody.
    void setObserver(LinkObserver* observer) { observer_ = observer; }
    // From now on probe and open with the choice's ids take the chosen device instead of the
    // first one (and fail when it is not attached); other ids are not affected. Null: the
    // first device again.
    void choose(const DeviceChoice* choice) {
        choice_ = choice != nullptr ? std::optional<DeviceChoice>(*choice) : std::nullopt;
    }

    // Sends a message of up to 64 bytes behind report id 0 (1000 ms). False, with nothing
    // sent, when length exceeds 64; false when the write fails or times out.
    bool writeReport(const uint8_t* data, int length);
    // Waits up to 1000 ms for one report: its length, 0 on time-out (buffer unchanged), -1.
    int readReport(uint8_t* buffer, int capacity);
    // Sends bytes unchanged as one output report (bytes[0] is the report id): the bytes
    // written, or -1 on an error or time-out.
    int writeRaw(const uint8_t* bytes, int length, int timeoutMs);
    // Waits up to timeoutMs for one report; a non-zero report id is kept as byte 0.
    int readRaw(uint8_t* buffer, int capacity, int timeoutMs);

  private:
    int readDevice(uint8_t* buffer, int capacity, int timeoutMs);
    // Gives the observer the handle's reason for the write or read that just failed.
    void tellFailure();
    // The first device with these ids, or the chosen one.
    std::unique_ptr<HidHandle> openDevice(uint16_t vendorId, uint16_t productId);
    // Whether a choice holds for these ids.
    bool choosesAt(uint16_t vendorId, uint16_t productId) const;
    // Of found (devices at these ids), the chosen one when a choice holds for them, else all.
    std::vector<HidDeviceInfo> chosenAmong(std::vector<HidDeviceInfo> found, uint16_t vendorId,
                                           uint16_t productId) const;
    std::unique_ptr<HidHandle> openFirst(const std::vector<HidDeviceInfo>& found);
    bool tellProbed(uint16_t vendorId, uint16_t productId, bool found);
    std::vector<HidDeviceInfo> tellEnumerated(uint16_t vendorId, uint16_t productId,
                                              std::vector<HidDeviceInfo> devices);

    HidBackend& backend_;
    std::unique_ptr<HidHandle> current_;
    LinkObserver* observer_ = nullptr;
    std::optional<DeviceChoice> choice_;
};

}  // namespace orvanta
