#pragma once
// Base class of every simulated instrument and bootloader: it reacts to output reports and
// queues input reports; its fault switches make the bus misbehave as real USB can.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "devices/HidBackend.h"
#include "sim/BusClock.h"

namespace orvanta::sim {

class VirtualHidBus;

class VirtualDevice {
  public:
    // outputReportLength counts the report id byte; shorter writes are zero-padded to it.
    VirtualDevice(uint16_t vendorId, uint16_t productId, std::size_t outputReportLength);
    virtual ~VirtualDevice() = default;
    VirtualDevice(const VirtualDevice&) = delete;
    VirtualDevice& operator=(const VirtualDevice&) = delete;

    uint16_t vendorId() const { return vendorId_; }
    uint16_t productId() const { return productId_; }
    std::size_t outputReportLength() const { return outputReportLength_; }

    // What the enumeration shows of the device besides its ids; set before it is attached.
    void setIdentity(std::string serialNumber, std::string manufacturer, std::string product,
                     int interfaceNumber = 0);
    // The USB port it sits on ("1-2"); empty (the default): not told. Set before attaching.
    void setPort(std::string port);
    // The enumeration entry; the path is the one the bus gave it when it was attached.
    HidDeviceInfo info() const;
    std::string serialNumber() const;
    std::string path() const;

    // Queues one input report exactly as a read returns it. Any thread. On a paced bus it
    // moves in the first free IN frame from the one under way and can be read once that frame
    // has ended.
    void queueInput(std::span<const uint8_t> report);
    std::size_t pendingInputCount() const;
    void clearInput();

    // --- Faults (tests and the command line's simulation set them; any thread) ---
    // Write number k (counted from 0 since attachment) and every later one fail with -1.
    void failWritesFrom(int64_t k);
    // Writes never complete: each ends by the link's time-out and reaches nothing.
    void setWritesBlock(bool block);
    // Each write completes after ms; beyond the write's time-out it fails and reaches nothing.
    void setWriteDelayMs(int ms);
    // Reads fail with -1 from now on.
    void setReadsFail(bool fail);
    // The next read is cut short as a signal cuts a blocking read: signal runs on the reading
    // thread, then the read fails with -1.
    void cutNextReadShort(std::function<void()> signal);
    // The device stays enumerated but cannot be opened: this user lacks the access rights.
    void setOpenable(bool openable);
    // Gone while possibly open: every later write and read fails.
    void unplug();

    bool isPlugged() const;
    bool isOpenable() const;
    bool isOpen() const;
    int64_t writeCount() const;
    int openCount() const;

  protected:
    // One output report that reached the device: report id first, padded with zeros to
    // outputReportLength. Runs on the writing thread; may queue input and attach or detach
    // devices on the bus.
    virtual void onOutput(std::span<const uint8_t> report) = 0;
    virtual void onOpened() {}
    virtual void onClosed() {}

  private:
    friend class VirtualHidBus;
    friend class VirtualHandle;

    // A failure (-1) sets reason as hidraw's errno would word it.
    int hostWrite(VirtualHidBus& bus, const uint8_t* data, std::size_t length, int timeoutMs,
                  std::string& reason);
    int hostRead(VirtualHidBus& bus, uint8_t* buffer, std::size_t capacity, int timeoutMs,
                 std::string& reason);
    void hostOpened();
    void hostClosed();
    void setPath(std::string path);
    void setClock(std::shared_ptr<BusClock> clock);
    // Paced: takes the next free OUT frame and returns once it has ended.
    void paceWrite(BusClock& clock);
    // Paced: waits, up to timeoutMs, until the next input report's frame has ended; true when
    // it may be read now. Unpaced: true at once.
    bool paceRead(std::unique_lock<std::mutex>& lock, BusClock& clock, int timeoutMs);

    struct InputReport {
        std::vector<uint8_t> bytes;
        int64_t readableAtMs;  // paced: the end of its frame; else 0
    };

    const uint16_t vendorId_;
    const uint16_t productId_;
    const std::size_t outputReportLength_;

    mutable std::mutex mutex_;
    std::condition_variable inputArrived_;
    std::deque<InputReport> input_;
    std::shared_ptr<BusClock> clock_;  // the bus's, once attached
    int64_t nextOutFrame_ = 0;
    int64_t nextInFrame_ = 0;
    int64_t writes_ = 0;
    int64_t failWritesFrom_ = -1;
    bool writesBlock_ = false;
    int writeDelayMs_ = 0;
    bool readsFail_ = false;
    std::function<void()> readSignal_;
    bool openable_ = true;
    bool plugged_ = true;
    int openHandles_ = 0;
    int opens_ = 0;
    HidDeviceInfo info_;
};

}  // namespace orvanta::sim
