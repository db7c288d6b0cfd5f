// The tool's own time per frame for a full KBOOT flash of the largest image and a HalfKay flash
// of 256 KiB, against simulated bootloaders that take no time. The HEX load is timed on its own
// in the same iteration and taken out of the per-frame figure.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "app/ToolServices.h"
#include "devices/KnownKinds.h"
#include "sim/HalfKayBootloader.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta {
namespace {

class NoPause final : public Pause {
  public:
    void pauseMs(int) override {}
};

struct Bench {
    KnownKinds kinds;
    sim::VirtualHidBus bus{sim::BusTiming::Instant};
    NoPause pause;
    std::unique_ptr<ToolServices> services =
        std::make_unique<ToolServices>(kinds.catalogue, bus, pause);
    testing::TempDir files;
};

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

long maxRssKib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Runs flash() once per iteration after a separate load of the same file; reports the time per
// frame without the load that flash() does inside.
template <typename Prepare, typename Flash>
void runFlash(benchmark::State& state, Bench& bench, const std::string& path, double frames,
              Prepare prepare, Flash flash) {
    double loadSeconds = 0;
    double flashSeconds = 0;
    for (auto _ : state) {
        prepare();
        const uint8_t* bytes = nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(bench.services->hexReader.load(path.c_str(), bytes));
        const auto t1 = std::chrono::steady_clock::now();
        const int result = flash();
        const auto t2 = std::chrono::steady_clock::now();
        if (result != 0) {
            state.SkipWithError("flash failed");
            return;
        }
        loadSeconds += seconds(t1 - t0);
        flashSeconds += seconds(t2 - t1);
        state.SetIterationTime(seconds(t2 - t1) - seconds(t1 - t0));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = loadSeconds / n * 1e3;
    state.counters["flash_ms_with_load"] = flashSeconds / n * 1e3;
    state.counters["us_per_frame"] = (flashSeconds - loadSeconds) / n / frames * 1e6;
    state.counters["frames"] = frames;
    state.counters["max_rss_kib"] = static_cast<double>(maxRssKib());
}

void BM_KbootFlashLoom(benchmark::State& state) {
    Bench bench;
    sim::SimulatedInstrument loom(bench.bus, bench.kinds.loom);
    const std::size_t size = FirmwareImage::Capacity - 16;
    const std::string path =
        bench.files.write("loom.hex", testing::hexText({{0, testing::patternBytes(size)}}));
    // Erase, WriteMemory, the data frames, Reset.
    const double frames = 3.0 + static_cast<double>((size + 31) / 32);
    runFlash(
        state, bench, path, frames, [&] { loom.switchTo(sim::InstrumentMode::Kboot); },
        [&] {
            return bench.services->kboot.flashFile(bench.kinds.loom.usbVendorId(),
                                                   bench.kinds.loom.usbProductId(), path.c_str());
        });
}
BENCHMARK(BM_KbootFlashLoom)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HalfKayFlashBrio(benchmark::State& state) {
    Bench bench;
    sim::SimulatedInstrument brio(bench.bus, bench.kinds.brio);
    const std::string path =
        bench.files.write("brio.hex", testing::hexText({{0, testing::patternBytes(0x40000)}}));
    const double frames = 256 + 1;  // the blocks and the reboot frame
    runFlash(
        state, bench, path, frames,
        [&] {
            brio.switchTo(sim::InstrumentMode::HalfKay);
            std::dynamic_pointer_cast<sim::HalfKayBootloader>(brio.device())
                ->setFirstBlockDelayMs(0);
        },
        [&] {
            return bench.services->halfKay.flashFile(
                DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId, path.c_str(),
                static_cast<int32_t>(bench.kinds.brio.flashSize),
                static_cast<int32_t>(bench.kinds.brio.blockSize));
        });
}
BENCHMARK(BM_HalfKayFlashBrio)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
