#include "app/RequestDispatcher.h"

#include "app/MainWindow.h"
#include "devices/DeviceCatalogue.h"

namespace orvanta {

RequestDispatcher::RequestDispatcher(DeviceCatalogue& catalogue, MainWindow& window,
                                     ToolServices& services, Pause& pause)
    : catalogue_(catalogue),
      window_(window),
      services_(services),
      pause_(pause),
      handlers_{&RequestDispatcher::findDevices,    &RequestDispatcher::updateFirmware,
                &RequestDispatcher::savePresets,    &RequestDispatcher::saveBankB,
                &RequestDispatcher::loadPresets,    &RequestDispatcher::loadBankB,
                &RequestDispatcher::loadWavetables, &RequestDispatcher::doNothing},
      devicePending_(new std::atomic<uint32_t>[catalogue.size()]),
      kindCount_(catalogue.size()) {
    for (uint32_t i = 0; i < kindCount_; ++i) {
        devicePending_[i].store(0);
    }
}

RequestDispatcher::~RequestDispatcher() {
    stop();
}

void RequestDispatcher::wake() {
    wakeCounter_.wake();
}

void RequestDispatcher::request(int slot) {
    if (slot >= 0 && slot < kSlotCount) {
        pending_[slot].store(1);
        wake();
    }
}

void RequestDispatcher::requestDevice(uint32_t kindIndex) {
    if (kindIndex < kindCount_) {
        devicePending_[kindIndex].store(1);
        wake();
    }
}

void RequestDispatcher::clearAll() {
    for (auto& flag : pending_) {
        flag.store(0);
    }
    for (uint32_t i = 0; i < kindCount_; ++i) {
        devicePending_[i].store(0);
    }
}

bool RequestDispatcher::servePass() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (pending_[slot].load() == 1) {
            pending_[slot].store(0);
            // Called through a copy: GCC 12's UndefinedBehaviorSanitizer reports a bogus
            // out-of-bounds index for a call straight through the array element.
            const auto handler = handlers_[slot];
            runHandler(handler);
            clearAll();
            window_.handlerEnded();
            return true;
        }
    }
    for (uint32_t i = 0; i < kindCount_; ++i) {
        if (devicePending_[i].load() == 1) {
            devicePending_[i].store(0);
            runDeviceHandler(i);
            clearAll();
            window_.handlerEnded();
            return true;
        }
    }
    return false;
}

void RequestDispatcher::runHandler(void (RequestDispatcher::*handler)()) {
    window_.operationRunning(true);
    (this->*handler)();
    window_.operationRunning(false);
}

void RequestDispatcher::runDeviceHandler(uint32_t kindIndex) {
    window_.operationRunning(true);
    selectDevice(kindIndex);
    window_.operationRunning(false);
}

void RequestDispatcher::run() {
    while (!stopping_.load()) {
        // Taken before the pass: a flag stored after it also moves the counter, so the wait
        // below returns at once instead of missing that request.
        const uint32_t seen = wakeCounter_.current();
        if (!servePass() && !stopping_.load()) {
            wakeCounter_.waitWhile(seen);
        }
    }
}

bool RequestDispatcher::start() {
    if (worker_.joinable()) {
        return false;
    }
    stopping_.store(false);
    worker_ = std::thread([this] { run(); });
    return true;
}

void RequestDispatcher::stop() {
    stopping_.store(true);
    wake();
    if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) {
        worker_.join();
    }
}

void RequestDispatcher::backUpBeforeUpdate(std::string folder) {
    std::lock_guard guard(backUpMutex_);
    backUpFolder_ = std::move(folder);
}

std::string RequestDispatcher::backUpBeforeUpdateFolder() const {
    std::lock_guard guard(backUpMutex_);
    return backUpFolder_;
}

}  // namespace orvanta
