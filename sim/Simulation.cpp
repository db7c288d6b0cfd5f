#include "sim/Simulation.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta::sim {
namespace {

bool isResetPrompt(std::string_view text) {
    return text == "Press reset button." || text == "Take SD card out and press Reset button.";
}

}  // namespace

Simulation::Simulation(const DeviceCatalogue& catalogue, const SimulationSpec& spec,
                       BusTiming timing, int resetDelayMs)
    : bus_(timing), resetDelay_(resetDelayMs) {
    for (const SimulatedEntry& entry : spec.instruments) {
        auto instrument =
            std::make_unique<SimulatedInstrument>(bus_, catalogue.kindAt(entry.kindIndex));
        instrument->switchTo(entry.mode);
        instruments_.push_back(std::move(instrument));
        kindIndexes_.push_back(entry.kindIndex);
    }
    timer_ = std::thread([this] { runTimer(); });
}

Simulation::~Simulation() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    timer_.join();
    for (auto& instrument : instruments_) {
        instrument->switchTo(InstrumentMode::Off);
    }
}

SimulatedInstrument* Simulation::instrumentOf(uint32_t kindIndex) const {
    for (std::size_t n = 0; n < kindIndexes_.size(); ++n) {
        if (kindIndexes_[n] == kindIndex) {
            return instruments_[n].get();
        }
    }
    return nullptr;
}

void Simulation::observeStatus(std::string_view text, uint32_t selectedIndex) {
    if (!isResetPrompt(text)) {
        return;
    }
    SimulatedInstrument* instrument = instrumentOf(selectedIndex);
    if (instrument == nullptr) {
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pressDue_ = instrument;
        pressAt_ = std::chrono::steady_clock::now() + resetDelay_;
    }
    changed_.notify_all();
}

void Simulation::runTimer() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (pressDue_ == nullptr) {
            changed_.wait(lock);
            continue;
        }
        if (changed_.wait_until(lock, pressAt_) == std::cv_status::timeout &&
            std::chrono::steady_clock::now() >= pressAt_ && pressDue_ != nullptr) {
            SimulatedInstrument* instrument = pressDue_;
            pressDue_ = nullptr;
            if (instrument->mode() == InstrumentMode::Running) {
                instrument->pressReset();
            }
        }
    }
}

}  // namespace orvanta::sim
