// The tool's own cost per message of an upload and a save on a zero-latency bus: against the
// full simulated instrument, and against a bare device that only acknowledges and answers
// from prepared messages (closest to the tool's own time).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "devices/Bytes.h"
#include "devices/DeviceLink.h"
#include "devices/KnownKinds.h"
#include "presets/PresetTransfer.h"
#include "sim/PresetMemory.h"
#include "sim/RunningInstrument.h"
#include "sim/SimulatedInstrument.h"
#include "sim/VirtualHidBus.h"

namespace orvanta {
namespace {

constexpr int64_t kPresetFileMessages = 704640 / 64;

// Acknowledges every acknowledged code and answers dump requests from one prepared answer.
class BareInstrument final : public sim::VirtualDevice {
  public:
    BareInstrument(const DeviceKind& kind, sim::PresetMemory::Record area0,
                   sim::PresetMemory::Record area2)
        : VirtualDevice(kind.usbVendorId(), kind.usbProductId(), 65),
          area0_(std::move(area0)),
          area2_(std::move(area2)) {
        putLe16(ack_, 2, 1);
    }

  protected:
    void onOutput(std::span<const uint8_t> report) override {
        const uint16_t code = getLe16(report, 1);
        if (code == 0x0003) {
            sim::PresetMemory::Record& answer = getLe16(report, 3) == 0 ? area0_ : area2_;
            // The header names the preset asked for, which the save checks.
            putLe16(answer.front(), 2, getLe16(report, 5));
            for (const PresetMessage& m : answer) {
                queueInput(m);
            }
        } else if (PresetTransfer::expectsReply(code)) {
            putLe16(ack_, 0, code);
            queueInput(ack_);
        }
    }

  private:
    sim::PresetMemory::Record area0_;
    sim::PresetMemory::Record area2_;
    PresetMessage ack_{};
};

struct Rig {
    explicit Rig(bool bare) : link(bus), transfer(link, kinds.catalogue) {
        kinds.catalogue.select(kBrio);
        if (bare) {
            bus.attach(std::make_shared<BareInstrument>(
                kinds.brio, sim::PresetMemory::factoryRecord(kinds.brio, 0, 0),
                sim::PresetMemory::factoryRecord(kinds.brio, 2, 0)));
        } else {
            instrument = std::make_unique<sim::SimulatedInstrument>(bus, kinds.brio);
            instrument->switchTo(sim::InstrumentMode::Running);
            dynamic_cast<sim::RunningInstrument&>(*instrument->device()).keepReceived(false);
        }
        path = "/tmp/presets-bench-" + std::to_string(::getpid()) + ".orvanta";
        transfer.filePath.assign(path);
    }
    ~Rig() {
        instrument.reset();
        std::remove(path.c_str());
    }

    KnownKinds kinds;
    sim::VirtualHidBus bus{sim::BusTiming::Instant};
    DeviceLink link;
    PresetTransfer transfer;
    std::unique_ptr<sim::SimulatedInstrument> instrument;
    std::string path;
};

void perMessage(benchmark::State& state, int64_t messages) {
    state.SetItemsProcessed(state.iterations() * messages);
    state.counters["per_message"] = benchmark::Counter(
        static_cast<double>(messages),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SavePresets(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    for (auto _ : state) {
        if (rig.transfer.saveToFile(0, 0, 256) != 0) {
            state.SkipWithError("save failed");
            break;
        }
    }
    perMessage(state, kPresetFileMessages);
}

void BM_UploadPresetFile(benchmark::State& state) {
    Rig rig(state.range(0) != 0);
    if (rig.transfer.saveToFile(0, 0, 256) != 0) {
        state.SkipWithError("no preset file");
        return;
    }
    for (auto _ : state) {
        if (rig.transfer.loadFromFile(-1) != 0) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    perMessage(state, kPresetFileMessages);
}

// Argument 1: the bare device; 0: the full simulated instrument.
BENCHMARK(BM_SavePresets)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadPresetFile)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvanta

BENCHMARK_MAIN();
