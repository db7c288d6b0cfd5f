// The person at the simulated bench presses reset after the tool's prompt.
#include "sim/Simulation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "devices/DeviceLink.h"
#include "devices/KnownKinds.h"

namespace orvanta::sim {
namespace {

// Waits, with a generous bound, for the simulation's timer thread to act.
bool eventually(const std::function<bool()>& condition) {
    for (int i = 0; i < 2000; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

SimulationList specOf(const DeviceCatalogue& catalogue, const char* text) {
    return *parseSimulationList(catalogue, text).list;
}

// Every device an instrument puts on the bus shows its serial, in each of its modes.
TEST(SimulationReset, EachInstrumentShowsItsSerialAsItRestarts) {
    KnownKinds kinds;
    Simulation simulation(kinds.catalogue, specOf(kinds.catalogue, "brio@A1,brio@B2,loom"),
                          BusTiming::Instant, 1);
    const auto serialsAt = [&](uint16_t vendorId, uint16_t productId) {
        std::vector<std::string> serials;
        for (const HidDeviceInfo& info : simulation.backend().enumerate(vendorId, productId)) {
            serials.push_back(info.serialNumber + " " + info.product);
        }
        return serials;
    };
    using Serials = std::vector<std::string>;
    EXPECT_EQ(serialsAt(kinds.brio.usbVendorId(), kinds.brio.usbProductId()),
              (Serials{"A1 Brio", "B2 Brio"}));
    simulation.instruments()[1]->pressReset();
    EXPECT_EQ(serialsAt(DeviceCatalogue::halfKayVendorId, DeviceCatalogue::halfKayProductId),
              (Serials{"B2 HalfKay bootloader"}));
    simulation.instruments()[2]->pressReset();
    EXPECT_EQ(serialsAt(kinds.loom.usbVendorId(), kinds.loom.usbProductId()),
              (Serials{"LOOM0001 Loom KBOOT bootloader"}));
}

TEST(SimulationReset, TheSelectedRunningInstrumentRestartsIntoItsBootloader) {
    KnownKinds kinds;
    Simulation simulation(kinds.catalogue, specOf(kinds.catalogue, "brio,loom"), BusTiming::Instant,
                          1);
    simulation.resetRequested(kLoom);
    EXPECT_TRUE(eventually(
        [&] { return simulation.instrumentOf(kLoom)->mode() == InstrumentMode::Kboot; }));
    simulation.resetRequested(kBrio);
    EXPECT_TRUE(eventually(
        [&] { return simulation.instrumentOf(kBrio)->mode() == InstrumentMode::HalfKay; }));
}

TEST(SimulationReset, AKindNotSimulatedOrInItsBootloaderLeavesTheInstrumentsAlone) {
    KnownKinds kinds;
    Simulation simulation(kinds.catalogue, specOf(kinds.catalogue, "nimbus,quill:kboot"),
                          BusTiming::Instant, 1);
    simulation.resetRequested(kBrio);   // not simulated
    simulation.resetRequested(kQuill);  // already in its bootloader
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(simulation.instrumentOf(kNimbus)->mode(), InstrumentMode::Running);
    EXPECT_EQ(simulation.instrumentOf(kQuill)->mode(), InstrumentMode::Kboot);
    EXPECT_EQ(simulation.instrumentOf(kBrio), nullptr);
}

TEST(SimulationReset, WithoutTheKindTheInstrumentLastOpenedIsReset) {
    KnownKinds kinds;
    Simulation simulation(kinds.catalogue, specOf(kinds.catalogue, "brio,nimbus"),
                          BusTiming::Instant, 1);
    // As discovery probes every kind, then the update's first check opens the selected one.
    DeviceLink link(simulation.backend());
    for (const DeviceKind* kind : {&kinds.brio, &kinds.nimbus, &kinds.loom, &kinds.brio}) {
        link.probe(kind->usbVendorId(), kind->usbProductId());
    }
    simulation.resetRequested();
    EXPECT_TRUE(eventually(
        [&] { return simulation.instrumentOf(kBrio)->mode() == InstrumentMode::HalfKay; }));
    EXPECT_EQ(simulation.instrumentOf(kNimbus)->mode(), InstrumentMode::Running);
}

// Through the test-side HID pipes the program opens the instrument only with its first write,
// which may come after the press is due.
TEST(SimulationReset, WithoutTheKindAPressDueBeforeAnyOpenWaitsForTheFirst) {
    KnownKinds kinds;
    Simulation simulation(kinds.catalogue, specOf(kinds.catalogue, "brio,nimbus"),
                          BusTiming::Instant, 1);
    simulation.resetRequested();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(simulation.instrumentOf(kBrio)->mode(), InstrumentMode::Running);
    EXPECT_EQ(simulation.instrumentOf(kNimbus)->mode(), InstrumentMode::Running);
    DeviceLink(simulation.backend()).probe(kinds.nimbus.usbVendorId(), kinds.nimbus.usbProductId());
    EXPECT_TRUE(eventually(
        [&] { return simulation.instrumentOf(kNimbus)->mode() == InstrumentMode::HalfKay; }));
    EXPECT_EQ(simulation.instrumentOf(kBrio)->mode(), InstrumentMode::Running);
}

// The press is due in an hour: the simulation must end long before. It ends on another thread,
// so that a wait for the press is reported as a failure after a minute.
TEST(SimulationReset, APendingPressIsDroppedWhenTheSimulationEnds) {
    KnownKinds kinds;
    constexpr int kHourMs = 3600 * 1000;
    auto simulation = std::make_unique<Simulation>(kinds.catalogue, specOf(kinds.catalogue, "brio"),
                                                   BusTiming::Instant, kHourMs);
    simulation->resetRequested(kBrio);
    EXPECT_EQ(simulation->instrumentOf(kBrio)->mode(), InstrumentMode::Running);
    auto ended = std::async(std::launch::async, [&] { simulation.reset(); });
    EXPECT_EQ(ended.wait_for(std::chrono::seconds(60)), std::future_status::ready);
}

}  // namespace
}  // namespace orvanta::sim
