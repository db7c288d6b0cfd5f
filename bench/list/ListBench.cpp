// list on a bench of running KBOOT-kind instruments, which answer no bootloader query: the
// wall time of one listing on a bus that takes real time, for 1, 2, 4 and 8 instruments, and
// the same in the simulation's clock (pauses and skipped time-outs) as a counter.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "app/MainWindow.h"
#include "app/ToolServices.h"
#include "cli/DeviceListing.h"
#include "devices/KnownKinds.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

class CountedPause final : public Pause {
  public:
    explicit CountedPause(bool sleeps) : sleeps_(sleeps) {}
    void pauseMs(int ms) override {
        totalMs += ms;
        if (sleeps_) {
            real_.pauseMs(ms);
        }
    }
    // Counting only, the listing's time-out runs on the counted time.
    const Clock& clock() const override { return sleeps_ ? Pause::clock() : counted_; }
    long long totalMs = 0;

  private:
    struct Counted final : Clock {
        explicit Counted(const CountedPause& counting) : pause(counting) {}
        int64_t nowMs() const override { return pause.totalMs; }
        const CountedPause& pause;
    };
    bool sleeps_;
    SleepingPause real_;
    Counted counted_{*this};
};

// Lists n running Looms and Quills once; the simulation's milliseconds.
long long listOnce(int n, sim::BusTiming timing) {
    KnownKinds kinds;
    sim::VirtualHidBus bus(timing);
    CountedPause pause(timing == sim::BusTiming::RealTime);
    auto services = std::make_unique<ToolServices>(kinds.catalogue, bus, pause);
    std::vector<std::unique_ptr<sim::SimulatedInstrument>> instruments;
    for (int i = 0; i < n; ++i) {
        instruments.push_back(std::make_unique<sim::SimulatedInstrument>(
            bus, i % 2 == 0 ? kinds.loom : kinds.quill, "B" + std::to_string(i)));
        instruments.back()->switchTo(sim::InstrumentMode::Running);
    }
    kinds.catalogue.discover(services->link);
    const cli::ListingBus listing{bus, nullptr, pause};
    benchmark::DoNotOptimize(cli::listAttachedDevices(kinds.catalogue, *services, listing, "", ""));
    return pause.totalMs + bus.virtualElapsedMs();
}

void BM_ListRunningInstruments(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        listOnce(n, sim::BusTiming::RealTime);
    }
    state.counters["simulated_ms"] = static_cast<double>(listOnce(n, sim::BusTiming::Instant));
}
BENCHMARK(BM_ListRunningInstruments)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
