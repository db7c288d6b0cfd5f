/*
 * Plays the device end of a simulated USB link: hostWrite hands output reports to the subclass's
 * onOutput, and queueInput stores the reports that hostRead later returns. One mutex guards the
 * queue, the fault switches and the counters, and it is released before the subclass hooks run,
 * because those may call back into the device. Waiting is a real sleep with real-time timing and
 * otherwise only adds to the bus's virtual time. On a paced bus each report also takes a USB frame
 * of its own in its direction.
 */
#include "sim/VirtualDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "sim/VirtualHidBus.h"

namespace orvanta::sim {
namespace {

constexpr const char* kGone = "No such device";
constexpr const char* kInputOutputError = "Input/output error";

}  // namespace

VirtualDevice::VirtualDevice(uint16_t vendorId, uint16_t productId, std::size_t outputReportLength)
    : vendorId_(vendorId), productId_(productId), outputReportLength_(outputReportLength) {
    info_.vendorId = vendorId;
    info_.productId = productId;
    info_.interfaceNumber = 0;
}

void VirtualDevice::setIdentity(std::string serialNumber, std::string manufacturer,
                                std::string product, int interfaceNumber) {
    std::lock_guard lock(mutex_);
    info_.serialNumber = std::move(serialNumber);
    info_.manufacturer = std::move(manufacturer);
    info_.product = std::move(product);
    info_.interfaceNumber = interfaceNumber;
}

void VirtualDevice::setPort(std::string port) {
    std::lock_guard lock(mutex_);
    info_.port = std::move(port);
}

void VirtualDevice::setPath(std::string path) {
    std::lock_guard lock(mutex_);
    info_.path = std::move(path);
}

void VirtualDevice::setClock(std::shared_ptr<BusClock> clock) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(clock);
}

HidDeviceInfo VirtualDevice::info() const {
    std::lock_guard lock(mutex_);
    return info_;
}

std::string VirtualDevice::serialNumber() const {
    std::lock_guard lock(mutex_);
    return info_.serialNumber;
}

std::string VirtualDevice::path() const {
    std::lock_guard lock(mutex_);
    return info_.path;
}

// Works before the device is attached too: without a clock the report is stamped 0 and can be read
// at once.
void VirtualDevice::queueInput(std::span<const uint8_t> report) {
    {
        std::lock_guard lock(mutex_);
        int64_t readableAtMs = 0;
        if (clock_ && clock_->paced()) {
            // Two reports never share a frame. If the clock is in frame 5 and nothing is booked,
            // the first report takes frame 5 and is readable at 6 * kUsbFrameMs; a second one
            // queued right after takes frame 6 and is readable at 7 * kUsbFrameMs.
            const int64_t frame = std::max(nextInFrame_, clock_->nowMs() / kUsbFrameMs);
            nextInFrame_ = frame + 1;
            readableAtMs = (frame + 1) * kUsbFrameMs;
        }
        input_.push_back({{report.begin(), report.end()}, readableAtMs});
    }
    inputArrived_.notify_all();
}

// Counts reports whose frame has not ended yet as well, so a paced read may still return nothing
// while this is above zero.
std::size_t VirtualDevice::pendingInputCount() const {
    std::lock_guard lock(mutex_);
    return input_.size();
}

// Frames already booked by the dropped reports stay booked, as nextInFrame_ is not set back.
void VirtualDevice::clearInput() {
    std::lock_guard lock(mutex_);
    input_.clear();
}

void VirtualDevice::failWritesFrom(int64_t k) {
    std::lock_guard lock(mutex_);
    failWritesFrom_ = k;
}

void VirtualDevice::setWritesBlock(bool block) {
    std::lock_guard lock(mutex_);
    writesBlock_ = block;
}

void VirtualDevice::setWriteDelayMs(int ms) {
    std::lock_guard lock(mutex_);
    writeDelayMs_ = ms;
}

void VirtualDevice::setReadsFail(bool fail) {
    std::lock_guard lock(mutex_);
    readsFail_ = fail;
}

void VirtualDevice::cutNextReadShort(std::function<void()> signal) {
    std::lock_guard lock(mutex_);
    readSignal_ = std::move(signal);
}

void VirtualDevice::setOpenable(bool openable) {
    std::lock_guard lock(mutex_);
    openable_ = openable;
}

// Nothing sets plugged_ back to true, so this is final for the object. The notification wakes a
// read that is waiting for input, which then fails instead of sitting out its time-out.
void VirtualDevice::unplug() {
    {
        std::lock_guard lock(mutex_);
        plugged_ = false;
    }
    inputArrived_.notify_all();
}

bool VirtualDevice::isPlugged() const {
    std::lock_guard lock(mutex_);
    return plugged_;
}

// False for an unplugged device too, so a caller that needs to tell the two cases apart must ask
// isPlugged first.
bool VirtualDevice::isOpenable() const {
    std::lock_guard lock(mutex_);
    return openable_ && plugged_;
}

bool VirtualDevice::isOpen() const {
    std::lock_guard lock(mutex_);
    return openHandles_ > 0;
}

int64_t VirtualDevice::writeCount() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

int VirtualDevice::openCount() const {
    std::lock_guard lock(mutex_);
    return opens_;
}

// The hook runs after the lock is released, since an override that asks this device anything would
// otherwise lock the same mutex twice.
void VirtualDevice::hostOpened() {
    {
        std::lock_guard lock(mutex_);
        ++openHandles_;
        ++opens_;
    }
    onOpened();
}

void VirtualDevice::hostClosed() {
    {
        std::lock_guard lock(mutex_);
        --openHandles_;
    }
    onClosed();
}

int VirtualDevice::hostWrite(VirtualHidBus& bus, const uint8_t* data, std::size_t length,
                             int timeoutMs, std::string& reason) {
    int delayMs = 0;
    {
        std::lock_guard lock(mutex_);
        // Failed writes are counted as well. After failWritesFrom(2), the writes with index 0 and
        // 1 pass, and index 2 and all later ones fail.
        const int64_t index = writes_++;
        if (!plugged_) {
            reason = kGone;
            return -1;
        }
        if (failWritesFrom_ >= 0 && index >= failWritesFrom_) {
            reason = kInputOutputError;
            return -1;
        }
        if (length > outputReportLength_) {
            reason = "Invalid argument";
            return -1;
        }
        // -1 stands for a write that never completes, and it wins over any delay that is set.
        delayMs = writesBlock_ ? -1 : writeDelayMs_;
    }
    // A delay equal to the time-out still succeeds. With a delay of 50 and a time-out of 20 the
    // write waits 20 ms and fails; with a delay of 20 it waits 20 ms and goes through.
    const bool timesOut = delayMs < 0 || delayMs > timeoutMs;
    const int waitedMs = timesOut ? timeoutMs : delayMs;
    if (bus.timing() == BusTiming::RealTime) {
        std::this_thread::sleep_for(std::chrono::milliseconds(waitedMs));
    } else {
        bus.addVirtualElapsed(waitedMs);
    }
    // The wait ran without the lock, so the device may have been unplugged meanwhile; that is
    // reported ahead of a time-out.
    if (!isPlugged()) {
        reason = kGone;
        return -1;
    }
    if (timesOut) {
        reason = writeTimedOutReason(timeoutMs);
        return -1;
    }
    paceWrite(bus.clock());
    std::vector<uint8_t> report(outputReportLength_, 0);
    std::memcpy(report.data(), data, length);
    // Called without the lock because onOutput may queue input, which takes it. The returned count
    // is that of the padded report, not the length passed in.
    onOutput(report);
    bus.countReport(ReportDirection::Out);
    return static_cast<int>(report.size());
}

void VirtualDevice::paceWrite(BusClock& clock) {
    if (!clock.paced()) {
        return;
    }
    int64_t frame = 0;
    {
        std::lock_guard lock(mutex_);
        // The frame is booked under the lock and waited for outside it, so that two writers get
        // different frames and nobody is held up by the wait.
        frame = std::max(nextOutFrame_, clock.nowMs() / kUsbFrameMs);
        nextOutFrame_ = frame + 1;
    }
    // The device has the report once its frame has ended.
    clock.waitUntilMs((frame + 1) * kUsbFrameMs);
}

// Expects the lock held and at least one report queued. The lock is dropped during the wait so
// that other threads can queue input or unplug the device, and is held again on return.
bool VirtualDevice::paceRead(std::unique_lock<std::mutex>& lock, BusClock& clock, int timeoutMs) {
    const int64_t readableAtMs = input_.front().readableAtMs;
    const int64_t nowMs = clock.nowMs();
    if (!clock.paced() || nowMs >= readableAtMs) {
        return true;
    }
    // With a report readable at 12, the time at 8 and a time-out of 3, the remaining 4 exceeds 3:
    // the wait ends at 11, the result is false and the report stays queued for a later read.
    const bool timesOut = readableAtMs - nowMs > timeoutMs;
    lock.unlock();
    clock.waitUntilMs(timesOut ? nowMs + std::max(timeoutMs, 0) : readableAtMs);
    lock.lock();
    // The queue may have been cleared during the wait, so the caller may touch its front only on
    // true.
    return !timesOut && !input_.empty();
}

int VirtualDevice::hostRead(VirtualHidBus& bus, uint8_t* buffer, std::size_t capacity,
                            int timeoutMs, std::string& reason) {
    std::unique_lock lock(mutex_);
    if (readSignal_) {
        // The signal is taken out before it runs, so it cuts only one read short, and it runs
        // unlocked because it may use this device.
        const std::function<void()> signal = std::move(readSignal_);
        readSignal_ = nullptr;
        lock.unlock();
        signal();
        reason = "Interrupted system call";
        return -1;
    }
    auto ready = [&] { return !input_.empty() || !plugged_ || readsFail_; };
    if (!ready()) {
        if (bus.timing() == BusTiming::RealTime) {
            inputArrived_.wait_for(lock, std::chrono::milliseconds(std::max(timeoutMs, 0)), ready);
        } else {
            // Virtual time does not wait for another thread: the whole time-out is added at once,
            // and input has to be queued already to be returned.
            bus.addVirtualElapsed(std::max(timeoutMs, 0));
        }
    }
    // Checked before the queue, so reports still queued when the device is unplugged are not
    // delivered.
    if (!plugged_ || readsFail_) {
        reason = plugged_ ? kInputOutputError : kGone;
        return -1;
    }
    if (input_.empty() || !paceRead(lock, bus.clock(), timeoutMs)) {
        return 0;
    }
    // Asked again because paceRead may have released the lock while it waited.
    if (!plugged_ || readsFail_) {
        reason = plugged_ ? kInputOutputError : kGone;
        return -1;
    }
    std::vector<uint8_t> report = std::move(input_.front().bytes);
    input_.pop_front();
    lock.unlock();
    bus.countReport(ReportDirection::In);
    // A report longer than the buffer is cut to its capacity; the rest is lost, as the report has
    // already left the queue.
    const std::size_t n = std::min(report.size(), capacity);
    std::memcpy(buffer, report.data(), n);
    return static_cast<int>(n);
}

}  // namespace orvanta::sim
