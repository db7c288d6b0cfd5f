#include "sim/gadget/GadgetBridge.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "devices/KindNames.h"
#include "devices/KnownKinds.h"
#include "firmware/HalfKayFrames.h"
#include "firmware/KbootFrames.h"

namespace orvanta::sim::gadget {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = GadgetBridge::Clock;
using std::chrono::milliseconds;

// What the host side of one bound gadget saw, kept after the bridge unbound it.
struct HostSide {
    GadgetSetup setup;
    std::deque<GadgetEvent> pending;
    std::deque<Bytes> setReports;  // the data stages of the SetReport events, in order
    int accepted = 0;
    int refused = 0;
    std::vector<Bytes> inputs;
    bool inputTaken = true;
    bool unbound = false;
};

class FakeGadget final : public GadgetFunction {
  public:
    explicit FakeGadget(std::shared_ptr<HostSide> side) : side_(std::move(side)) {}
    ~FakeGadget() override { side_->unbound = true; }
    int pollFd() const override { return -1; }
    bool nextEvent(GadgetEvent& event) override {
        if (side_->pending.empty()) {
            return false;
        }
        event = side_->pending.front();
        side_->pending.pop_front();
        return true;
    }
    Bytes acceptSetReport() override {
        ++side_->accepted;
        Bytes data = side_->setReports.front();
        side_->setReports.pop_front();
        return data;
    }
    void refuseSetReport() override {
        ++side_->refused;
        side_->setReports.pop_front();
    }
    bool readyForInput() const override { return side_->inputTaken; }
    bool sendInput(std::span<const uint8_t> report) override {
        side_->inputs.emplace_back(report.begin(), report.end());
        side_->inputTaken = false;
        return true;
    }

  private:
    std::shared_ptr<HostSide> side_;
};

const DeviceKind& kindNamed(const KnownKinds& known, const char* name) {
    return known.catalogue.kindAt(matchKindName(known.catalogue, name).indexes.front());
}

struct Fixture {
    KnownKinds known;
    VirtualHidBus bus{BusTiming::Instant};
    std::vector<std::shared_ptr<HostSide>> sides;
    // Before the bridge, which must let go of them first.
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    BridgeTiming timing{milliseconds(300), milliseconds(1500), std::chrono::microseconds(1000),
                        milliseconds(1000), milliseconds(250)};
    GadgetBridge bridge{bus,
                        [this](const GadgetSetup& setup) {
                            sides.push_back(std::make_shared<HostSide>());
                            sides.back()->setup = setup;
                            return std::make_unique<FakeGadget>(sides.back());
                        },
                        timing};
    Clock::time_point now = Clock::time_point() + std::chrono::hours(1);

    SimulatedInstrument& add(const char* kind, InstrumentMode mode, const char* udc,
                             BootloaderFaults faults = {}) {
        instruments.push_back(
            std::make_unique<SimulatedInstrument>(bus, kindNamed(known, kind), ""));
        instruments.back()->switchTo(mode);
        bridge.addPort(*instruments.back(), udc, faults);
        return *instruments.back();
    }
    // Runs the bridge at now, then advances the clock.
    void step(milliseconds later = milliseconds(0)) {
        bridge.sync(now);
        bridge.service(now);
        now += later;
    }
    std::shared_ptr<HostSide> bound(const std::string& udc) const {
        for (auto it = sides.rbegin(); it != sides.rend(); ++it) {
            if ((*it)->setup.udc == udc && !(*it)->unbound) {
                return *it;
            }
        }
        return nullptr;
    }
};

Bytes halfKayFrame(uint32_t address, uint8_t fill) {
    Bytes frame(halfkay::kHeaderLength + 1024, fill);  // as the host wrote it: no report id
    if (address == halfkay::kRebootAddress) {
        halfkay::buildRebootFrame(frame);
    } else {
        halfkay::buildBlockHeader(frame, address);
    }
    return frame;
}

void hostSetReport(HostSide& side, Bytes frame) {
    side.pending.push_back(GadgetEvent{GadgetEvent::Type::SetReport, {}});
    side.setReports.push_back(std::move(frame));
}

TEST(GadgetBridge, ResetUnbindsTheInstrumentAndBindsItsBootloaderOnTheSamePortAfterTheGap) {
    Fixture f;
    auto& brio = f.add("brio", InstrumentMode::Running, "udc.0");
    f.add("loom", InstrumentMode::Running, "udc.1");
    f.step();
    ASSERT_EQ(f.sides.size(), 2u);
    const auto running = f.sides[0];
    EXPECT_EQ(running->setup.udc, "udc.0");
    EXPECT_EQ(running->setup.productId, brio.kind().usbProductId());
    EXPECT_EQ(running->setup.serialNumber, brio.serial());

    brio.pressReset();
    f.step(milliseconds(299));
    EXPECT_TRUE(running->unbound) << "the instrument leaves the bus at once";
    f.step(milliseconds(1));
    EXPECT_EQ(f.bound("udc.0"), nullptr) << "nothing on the port during the gap";
    f.step();
    const auto bootloader = f.bound("udc.0");
    ASSERT_NE(bootloader, nullptr);
    EXPECT_EQ(bootloader->setup.vendorId, 0x16C0);
    EXPECT_EQ(bootloader->setup.productId, 0x0478);
    EXPECT_EQ(bootloader->setup.serialNumber, brio.serial());
    EXPECT_EQ(bootloader->setup.layout, uhid::ReportLayout::HalfKay);
    EXPECT_EQ(f.sides.size(), 3u) << "the Loom's gadget on the other port stays as it was";
    EXPECT_FALSE(f.sides[1]->unbound);
}

// A HalfKay frame is held (NAKed) while the flash erases and taken only then; a refusal is
// decided before the frame is read, since reading it completes the host's write.
TEST(GadgetBridge, HalfKayFramesWaitForTheEraseAndRefusalsStallUnread) {
    Fixture f;
    auto& brio = f.add("brio", InstrumentMode::HalfKay, "udc.0", BootloaderFaults{2, -1});
    f.step();
    auto host = f.bound("udc.0");
    ASSERT_NE(host, nullptr);
    hostSetReport(*host, halfKayFrame(0, 0x11));
    f.step(milliseconds(1499));
    EXPECT_EQ(host->accepted, 0) << "the first frame waits for the erase";
    f.step(milliseconds(1));
    f.step();
    EXPECT_EQ(host->accepted, 1);
    hostSetReport(*host, halfKayFrame(1024, 0x22));
    f.step();
    hostSetReport(*host, halfKayFrame(2048, 0x33));
    f.step();
    EXPECT_EQ(host->accepted, 2) << "later frames are taken at once";
    EXPECT_EQ(host->refused, 1) << "the third write is refused";
    EXPECT_EQ(brio.flash()[0], 0x11);
    EXPECT_EQ(brio.flash()[1024], 0x22);
    EXPECT_EQ(brio.flash()[2048], 0xFF);
}

TEST(GadgetBridge, TheRebootFrameBringsTheInstrumentBackOnItsPort) {
    Fixture f;
    f.add("brio", InstrumentMode::Running, "udc.0");
    auto& nimbus = f.add("nimbus", InstrumentMode::HalfKay, "udc.1");
    f.step();
    auto host = f.bound("udc.1");
    ASSERT_NE(host, nullptr);
    hostSetReport(*host, halfKayFrame(0, 0x44));
    f.step(milliseconds(1500));
    f.step();
    hostSetReport(*host, halfKayFrame(halfkay::kRebootAddress, 0));
    f.step();
    f.step(milliseconds(250));
    f.step();
    EXPECT_TRUE(host->unbound);
    f.step(milliseconds(300));
    f.step();
    const auto running = f.bound("udc.1");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->setup.productId, nimbus.kind().usbProductId());
    EXPECT_EQ(nimbus.mode(), InstrumentMode::Running);
    EXPECT_EQ(nimbus.flash()[0], 0x44);
}

TEST(GadgetBridge, AKbootBootloaderRestartsOnlyOnceTheHostHasTakenItsLastAnswer) {
    Fixture f;
    auto& loom = f.add("loom", InstrumentMode::Kboot, "udc.0");
    f.step();
    auto host = f.bound("udc.0");
    ASSERT_NE(host, nullptr);
    Bytes reset(kboot::kFrameLength);
    std::array<uint8_t, kboot::kCommandPacketLength> packet{};
    kboot::buildCommandPacket(packet, kboot::kReset, 0, 0, 0);
    kboot::buildFrame(kboot::Frame(reset.data(), kboot::kFrameLength), kboot::kCommandOut, packet);
    host->pending.push_back(GadgetEvent{GadgetEvent::Type::Output, reset});
    f.step();
    ASSERT_EQ(host->inputs.size(), 1u);
    EXPECT_EQ(host->inputs[0][0], kboot::kCommandIn);
    f.step(milliseconds(500));
    f.step();
    EXPECT_FALSE(host->unbound) << "the answer is still on its way";
    host->inputTaken = true;
    f.step(milliseconds(249));
    f.step(milliseconds(1));
    EXPECT_FALSE(host->unbound) << "the host still has to read the answer from hidraw";
    f.step(milliseconds(300));
    EXPECT_TRUE(host->unbound);
    f.step();
    const auto running = f.bound("udc.0");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->setup.layout, uhid::ReportLayout::Messages);
    EXPECT_EQ(loom.mode(), InstrumentMode::Running);
}

TEST(GadgetBridge, APulledCableLosesTheFrameAndLeavesThePortEmpty) {
    Fixture f;
    auto& loom = f.add("loom", InstrumentMode::Kboot, "udc.0", BootloaderFaults{-1, 1});
    f.step();
    auto host = f.bound("udc.0");
    ASSERT_NE(host, nullptr);
    const auto eraseAt = [](uint32_t address) {
        Bytes frame(kboot::kFrameLength);
        std::array<uint8_t, kboot::kCommandPacketLength> packet{};
        kboot::buildCommandPacket(packet, kboot::kFlashEraseRegion, 0, address, 4096);
        kboot::buildFrame(kboot::Frame(frame.data(), kboot::kFrameLength), kboot::kCommandOut,
                          packet);
        return frame;
    };
    loom.flash()[0] = 0x00;
    loom.flash()[4096] = 0x00;
    host->pending.push_back(GadgetEvent{GadgetEvent::Type::Output, eraseAt(0)});
    f.step();
    EXPECT_EQ(host->inputs.size(), 1u);
    host->pending.push_back(GadgetEvent{GadgetEvent::Type::Output, eraseAt(4096)});
    f.step();
    EXPECT_TRUE(host->unbound);
    EXPECT_EQ(loom.flash()[0], 0xFF);
    EXPECT_EQ(loom.flash()[4096], 0x00) << "the frame that met the pulled cable was lost";
    f.step(milliseconds(5000));
    f.step();
    EXPECT_EQ(f.bound("udc.0"), nullptr);
    EXPECT_EQ(loom.mode(), InstrumentMode::Off);
}

}  // namespace
}  // namespace orvanta::sim::gadget
