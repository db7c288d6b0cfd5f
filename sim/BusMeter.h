#pragma once
// What a benchmark learns of the work on a virtual bus: the reports that moved each way and the
// CPU time spent inside the bus's writes and reads (the simulated device's reaction, the
// paced waits), so that it can take that share out of the CPU time it measures and keep the
// tool's own.
#include <atomic>
#include <cstdint>
#include <functional>

namespace orvanta::sim {

enum class ReportDirection { Out, In };

struct BusMeter {
    // The CPU time of the calling thread in nanoseconds: the bus's writes and reads run on the
    // tool's threads.
    std::function<int64_t()> threadCpuNs;
    std::atomic<int64_t> simulationNs{0};
    std::atomic<int64_t> reportsOut{0};  // reached a device
    std::atomic<int64_t> reportsIn{0};   // returned by a read
};

}  // namespace orvanta::sim
