#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <vector>

#include "sim/VirtualDevice.h"
#include "sim/VirtualHidBus.h"
#include "sim/uhid/ReportLayout.h"
#include "sim/uhid/UhidBridge.h"

namespace orvanta::sim::uhid {
namespace {

using Bytes = std::vector<uint8_t>;
using Type = PortEvent::Type;

// What the kernel side of each uhid device saw, kept after the bridge destroyed the port.
struct KernelSide {
    PortSetup setup;
    std::deque<PortEvent> pending;
    std::vector<Bytes> inputs;
    std::map<uint32_t, bool> replies;  // request id -> accepted
    bool destroyed = false;
};

class FakePort final : public UhidPort {
  public:
    explicit FakePort(std::shared_ptr<KernelSide> side) : side_(std::move(side)) {}
    ~FakePort() override { side_->destroyed = true; }
    int pollFd() const override { return -1; }
    bool nextEvent(PortEvent& event) override {
        if (side_->pending.empty()) {
            return false;
        }
        event = side_->pending.front();
        side_->pending.pop_front();
        return true;
    }
    bool sendInput(std::span<const uint8_t> report) override {
        side_->inputs.emplace_back(report.begin(), report.end());
        return true;
    }
    void replySetReport(uint32_t id, bool accepted) override { side_->replies[id] = accepted; }
    void refuseGetReport(uint32_t id) override { side_->replies[id] = false; }

  private:
    std::shared_ptr<KernelSide> side_;
};

// Answers each output report with the given bytes and keeps what it received.
class AnsweringDevice final : public VirtualDevice {
  public:
    AnsweringDevice(uint16_t pid, std::size_t outputLength, Bytes answer)
        : VirtualDevice(0x16D0, pid, outputLength), answer_(std::move(answer)) {}
    std::vector<Bytes> received;

  protected:
    void onOutput(std::span<const uint8_t> report) override {
        received.emplace_back(report.begin(), report.end());
        queueInput(answer_);
    }

  private:
    Bytes answer_;
};

struct Fixture {
    VirtualHidBus bus{BusTiming::RealTime};
    std::vector<std::shared_ptr<KernelSide>> sides;
    UhidBridge bridge{bus, [this](const PortSetup& setup) {
                          sides.push_back(std::make_shared<KernelSide>());
                          sides.back()->setup = setup;
                          return std::make_unique<FakePort>(sides.back());
                      }};

    std::shared_ptr<AnsweringDevice> attach(uint16_t pid, std::size_t outputLength, Bytes answer) {
        auto device = std::make_shared<AnsweringDevice>(pid, outputLength, std::move(answer));
        bus.attach(device);
        return device;
    }
    void hostDoes(KernelSide& side, Type type, Bytes data = {}, uint32_t id = 0,
                  bool feature = false) {
        side.pending.push_back(PortEvent{type, id, feature, std::move(data)});
        bridge.serviceEvents();
    }
};

TEST(UhidBridge, CarriesWritesToTheDeviceAndItsAnswersBackAtFullLength) {
    struct Case {
        std::size_t outputLength;
        Bytes written;
        Bytes answer;
        std::size_t inputLength;
    };
    const Case cases[] = {
        {65, {0x00, 0x21, 0x00, 0x01}, {0x21, 0x00, 0x01}, 64},  // a message, answered
        {36, {0x01, 0x00, 0x0C, 0x00, 0x07}, {0x03, 0x00, 0x0C, 0x00, 0xA0}, 36},  // KBOOT
    };
    for (const Case& c : cases) {
        Fixture f;
        auto device = f.attach(0x0E9F, c.outputLength, c.answer);
        ASSERT_TRUE(f.bridge.sync());
        ASSERT_EQ(f.sides.size(), 1u);
        KernelSide& side = *f.sides[0];
        EXPECT_EQ(side.setup.vendorId, 0x16D0);
        EXPECT_EQ(side.setup.productId, 0x0E9F);

        f.hostDoes(side, Type::Open);
        f.hostDoes(side, Type::SetReport, c.written, 7);
        EXPECT_TRUE(side.replies.at(7));
        ASSERT_EQ(device->received.size(), 1u);
        Bytes expected = c.written;
        expected.resize(c.outputLength, 0);
        EXPECT_EQ(device->received[0], expected);

        // Output reports the kernel already reported as written reach the device as well.
        f.hostDoes(side, Type::Output, c.written);
        EXPECT_EQ(device->received.size(), 2u);

        EXPECT_TRUE(f.bridge.hasPendingInput());
        f.bridge.sendInputs();
        f.bridge.sendInputs();
        EXPECT_FALSE(f.bridge.hasPendingInput());
        ASSERT_EQ(side.inputs.size(), 2u);
        Bytes input = c.answer;
        input.resize(c.inputLength, 0);
        EXPECT_EQ(side.inputs[0], input);
    }
}

// Two HalfKay bootloaders show the same ids: what the host writes to one uhid device reaches
// that device alone.
TEST(UhidBridge, WritesReachTheDeviceBehindTheUhidDeviceAmongOthersWithItsIds) {
    Fixture f;
    auto first = std::make_shared<AnsweringDevice>(0x0478, 65, Bytes{1});
    auto second = std::make_shared<AnsweringDevice>(0x0478, 65, Bytes{2});
    first->setIdentity("BRIO0001", "Orvanta", "HalfKay bootloader");
    second->setIdentity("NIMBUS0001", "Orvanta", "HalfKay bootloader");
    f.bus.attach(first);
    f.bus.attach(second);
    ASSERT_TRUE(f.bridge.sync());
    ASSERT_EQ(f.sides.size(), 2u);
    KernelSide& secondSide = *f.sides[1];
    ASSERT_EQ(secondSide.setup.uniq, "NIMBUS0001");

    f.hostDoes(secondSide, Type::Open);
    f.hostDoes(secondSide, Type::Output, {0x00, 0x42});
    EXPECT_TRUE(first->received.empty());
    EXPECT_EQ(second->received.size(), 1u);
}

TEST(UhidBridge, FailsTheHostsWriteWhenTheDeviceCannotTakeIt) {
    Fixture f;
    auto device = f.attach(0x0E9F, 65, {});
    f.bridge.sync();
    KernelSide& side = *f.sides[0];
    const Bytes message{0x00, 0x21};

    f.hostDoes(side, Type::SetReport, message, 1);  // the host has not opened the device
    f.hostDoes(side, Type::Open);
    f.hostDoes(side, Type::SetReport, message, 2, /*feature=*/true);
    f.hostDoes(side, Type::GetReport, {}, 3);
    f.hostDoes(side, Type::SetReport, Bytes(66, 0), 4);  // longer than the device's report
    device->failWritesFrom(device->writeCount());
    f.hostDoes(side, Type::SetReport, message, 5);
    EXPECT_EQ(side.replies, (std::map<uint32_t, bool>{
                                {1, false}, {2, false}, {3, false}, {4, false}, {5, false}}));
    EXPECT_TRUE(device->received.empty());
}

TEST(UhidBridge, ReplacesADeviceOnlyOnceTheHostHasClosedIt) {
    Fixture f;
    auto bootloader = f.attach(0x0E9F, 36, {0x03});
    f.bridge.sync();
    f.hostDoes(*f.sides[0], Type::Open);

    // The bootloader restarts into the instrument: it leaves the enumeration at once, but the
    // host still reads its last answer, so its uhid device stays and the successor waits.
    f.bus.removeFromEnumeration(*bootloader);
    auto running = f.attach(0x0E9F, 65, {});
    f.bridge.sync();
    EXPECT_EQ(f.sides.size(), 1u);
    EXPECT_FALSE(f.sides[0]->destroyed);
    f.hostDoes(*f.sides[0], Type::SetReport, {0x01}, 1);
    EXPECT_TRUE(f.sides[0]->replies.at(1));

    f.hostDoes(*f.sides[0], Type::Close);
    f.bridge.sync();
    EXPECT_TRUE(f.sides[0]->destroyed);
    ASSERT_EQ(f.sides.size(), 2u);
    EXPECT_EQ(f.sides[1]->setup.descriptor, reportDescriptor(ReportLayout::Messages));

    // Unplugged while open: gone at once.
    f.hostDoes(*f.sides[1], Type::Open);
    f.bus.detach(*running);
    f.bridge.sync();
    EXPECT_TRUE(f.sides[1]->destroyed);
    EXPECT_EQ(f.bridge.uhidDeviceCount(), 0u);
}

// Report sizes in bytes per (direction, report id) as the kernel's parser reads a descriptor.
std::map<std::pair<char, int>, int> reportSizes(const Bytes& d) {
    std::map<std::pair<char, int>, int> sizes;
    int reportSize = 0, reportCount = 0, reportId = 0;
    for (std::size_t i = 0; i < d.size();) {
        const uint8_t prefix = d[i];
        const int length = (prefix & 3) == 3 ? 4 : prefix & 3;
        uint32_t value = 0;
        for (int b = 0; b < length; ++b) {
            value |= uint32_t(d[i + 1 + b]) << (8 * b);
        }
        switch (prefix & 0xFC) {
            case 0x74:
                reportSize = int(value);
                break;
            case 0x94:
                reportCount = int(value);
                break;
            case 0x84:
                reportId = int(value);
                break;
            case 0x80:
                sizes[{'i', reportId}] += reportSize * reportCount / 8;
                break;
            case 0x90:
                sizes[{'o', reportId}] += reportSize * reportCount / 8;
                break;
        }
        i += 1 + length;
    }
    return sizes;
}

TEST(ReportLayout, DescriptorsDeclareTheReportsOfEachDevice) {
    using Sizes = std::map<std::pair<char, int>, int>;
    EXPECT_EQ(reportSizes(reportDescriptor(ReportLayout::Messages)),
              (Sizes{{{'i', 0}, 64}, {{'o', 0}, 64}}));
    EXPECT_EQ(reportSizes(reportDescriptor(ReportLayout::HalfKay)), (Sizes{{{'o', 0}, 1088}}));
    EXPECT_EQ(reportSizes(reportDescriptor(ReportLayout::Kboot)),
              (Sizes{{{'o', 1}, 35}, {{'o', 2}, 35}, {{'i', 3}, 35}, {{'i', 4}, 35}}));
    EXPECT_EQ(layoutForOutputLength(36), ReportLayout::Kboot);
    EXPECT_EQ(layoutForOutputLength(1089), ReportLayout::HalfKay);
    EXPECT_EQ(layoutForOutputLength(65), ReportLayout::Messages);
}

}  // namespace
}  // namespace orvanta::sim::uhid
