// The tool's own CPU per output report on the write path, with a device whose write completes
// at once: each write handed to a writer thread and back (as every write was before) against the
// write on the caller's thread, waited for by the library (Windows) or under the watchdog
// (hidraw). CPU is the whole process's, so the
// writer and watchdog threads count too.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "devices/HandOffWriteHandle.h"
#include "devices/PendingWriteHandle.h"
#include "devices/RawHidDevice.h"
#ifndef _WIN32
#include "devices/WatchedWriteHandle.h"
#include "devices/WriteWatchdog.h"
#endif

namespace orvanta {
namespace {

class InstantDevice final : public RawHidDevice {
  public:
    int write(const uint8_t*, std::size_t length) override { return static_cast<int>(length); }
    int read(uint8_t*, std::size_t, int) override { return 0; }
    std::string lastError() override { return {}; }
};

constexpr int kTimeoutMs = 1000;

void writeReports(benchmark::State& state, HidHandle& handle) {
    const std::vector<uint8_t> report(65, 0x5A);
    for (auto _ : state) {
        benchmark::DoNotOptimize(handle.write(report.data(), report.size(), kTimeoutMs));
    }
}

void BM_HandOffWrite(benchmark::State& state) {
    auto handle = makeHandOffWriteHandle(std::make_unique<InstantDevice>());
    writeReports(state, *handle);
}
BENCHMARK(BM_HandOffWrite)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

// The Windows form: the wait bounded by the library's own overlapped write.
void BM_PendingWrite(benchmark::State& state) {
    auto handle = makePendingWriteHandle(std::make_unique<InstantDevice>());
    writeReports(state, *handle);
}
BENCHMARK(BM_PendingWrite)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);

#ifndef _WIN32
void BM_WatchedWrite(benchmark::State& state) {
    auto watchdog = std::make_shared<WriteWatchdog>();
    auto handle = makeWatchedWriteHandle(std::make_unique<InstantDevice>(), watchdog);
    writeReports(state, *handle);
}
BENCHMARK(BM_WatchedWrite)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
#endif

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
