#include "sim/SimulationLog.h"

namespace orvanta::sim {

void SimulationLog::setSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void SimulationLog::note(std::string line) {
    Sink sink;
    {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
        if (lines_.size() > kKeptLines) {
            lines_.pop_front();
        }
        sink = sink_;
    }
    // Outside the lock: a sink may take its time, or read the log.
    if (sink) {
        sink(line);
    }
}

std::vector<std::string> SimulationLog::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

}  // namespace orvanta::sim
