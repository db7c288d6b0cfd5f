// The acknowledged send and the dump exchange against a device that answers from a script.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <vector>

#include "devices/Bytes.h"
#include "presets/PresetProtocol.h"
#include "presets/PresetTransfer.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

// Answers each output report with the next scripted group of input reports.
class ScriptedDevice final : public sim::VirtualDevice {
  public:
    using VirtualDevice::VirtualDevice;
    std::deque<std::vector<std::vector<uint8_t>>> script;
    std::vector<std::vector<uint8_t>> outputs;

  protected:
    void onOutput(std::span<const uint8_t> report) override {
        outputs.emplace_back(report.begin(), report.end());
        if (!script.empty()) {
            for (const auto& input : script.front()) {
                queueInput(input);
            }
            script.pop_front();
        }
    }
};

std::vector<uint8_t> message(uint16_t code, uint16_t first = 0, uint8_t fill = 0) {
    std::vector<uint8_t> bytes(64, fill);
    putLe16(bytes, 0, code);
    putLe16(bytes, 2, first);
    return bytes;
}

PresetMessage asMessage(const std::vector<uint8_t>& bytes) {
    PresetMessage m{};
    std::copy(bytes.begin(), bytes.end(), m.begin());
    return m;
}

struct Exchange : ::testing::Test {
    Exchange() {
        tool.catalogue().select(kBrio);
        tool.bus.attach(device);
        EXPECT_TRUE(tool.services->link.open(tool.kinds.brio.usbVendorId(),
                                             tool.kinds.brio.usbProductId()));
    }
    PresetTransfer& transfer() { return tool.services->presetTransfer; }

    testing::Tool tool;
    std::shared_ptr<ScriptedDevice> device = std::make_shared<ScriptedDevice>(
        tool.kinds.brio.usbVendorId(), tool.kinds.brio.usbProductId(), 65);
};

TEST_F(Exchange, AcceptsOnlyARepliedNonZeroAck) {
    std::vector<uint8_t> refusal(64, 0xFF);
    putLe16(refusal, 2, 0);
    const std::vector<uint8_t> threeBytes = {0x21, 0x00, 0x01};
    const struct {
        std::vector<std::vector<uint8_t>> reply;
        bool accepted;
    } cases[] = {
        {{refusal}, false},
        {{message(0x0021, 0x0001)}, true},
        {{message(0x0000, 0xFFFF)}, true},
        {{threeBytes}, false},
        {{}, false},  // no reply: waits its time-out once
    };
    for (const auto& c : cases) {
        device->script.push_back(c.reply);
        EXPECT_EQ(transfer().sendMessage(asMessage(message(0x0002))), c.accepted);
    }
    EXPECT_EQ(tool.bus.virtualElapsedMs(), PresetTransfer::kReplyTimeoutMs);

    device->setReadsFail(true);
    device->script.push_back({message(0x0021, 1)});
    EXPECT_FALSE(transfer().sendSetPcConnection(1));
    std::vector<uint8_t> enter(65, 0);
    enter[1] = 0x21;
    enter[3] = 0x01;
    EXPECT_EQ(device->outputs.back(), enter);
}

TEST_F(Exchange, SendsCodesWithoutReplyBackToBackAndReadsNothing) {
    for (uint16_t code : {0x0001, 0x0003, 0x0004, 0x0202, 0x0102}) {
        device->script.push_back({message(0x0021, 1)});
        EXPECT_TRUE(transfer().sendMessage(asMessage(message(code))));
    }
    EXPECT_EQ(device->pendingInputCount(), 5u);
    EXPECT_EQ(tool.bus.virtualElapsedMs(), 0);
}

TEST_F(Exchange, AFailedWriteReadsNothing) {
    device->failWritesFrom(0);
    device->queueInput(message(0x0002, 1));
    EXPECT_FALSE(transfer().sendMessage(asMessage(message(0x0002))));
    EXPECT_EQ(transfer().dump(0, 0, [](const PresetMessage&) {}),
              PresetTransfer::DumpEnd::RequestNotSent);
    EXPECT_EQ(device->pendingInputCount(), 1u);
}

TEST_F(Exchange, DumpAnswerEndsOnDataEndOrAfterOneSilence) {
    std::vector<PresetMessage> got;
    auto collect = [&](const PresetMessage& m) { got.push_back(m); };

    // Only a DataEnd: that one message, no wait; what follows it is not part of the answer.
    device->script.push_back({message(0x0002, 7), message(0x0001)});
    EXPECT_EQ(transfer().dump(2, 0x0105, collect), PresetTransfer::DumpEnd::Answered);
    EXPECT_EQ(got, std::vector<PresetMessage>{asMessage(message(0x0002, 7))});
    EXPECT_EQ(tool.bus.virtualElapsedMs(), 0);
    std::vector<uint8_t> request(65, 0);
    request[1] = 0x03;
    request[3] = 0x02;
    request[5] = 0x05;
    request[6] = 0x01;
    EXPECT_EQ(device->outputs.back(), request);

    // No DataEnd (0x0202 is not one): everything received, ended by 1000 ms of silence.
    device->clearInput();
    got.clear();
    device->script.push_back({message(0x0004), message(0x0202), message(0x0001, 0, 0xEE)});
    EXPECT_EQ(transfer().dump(0, 0, collect), PresetTransfer::DumpEnd::Answered);
    EXPECT_EQ(got,
              (std::vector<PresetMessage>{asMessage(message(0x0004)), asMessage(message(0x0202)),
                                          asMessage(message(0x0001, 0, 0xEE))}));
    EXPECT_EQ(tool.bus.virtualElapsedMs(), PresetTransfer::kReplyTimeoutMs);
}

TEST_F(Exchange, AFailedReadFailsTheDumpAfterWhatArrived) {
    std::vector<PresetMessage> got;
    device->script.push_back({message(0x0004), message(0x0001)});
    device->queueInput(message(0x0001));  // stale, read first
    EXPECT_EQ(transfer().dump(0, 0,
                              [&](const PresetMessage& m) {
                                  got.push_back(m);
                                  if (got.size() == 2) {
                                      device->setReadsFail(true);
                                  }
                              }),
              PresetTransfer::DumpEnd::ReadFailed);
    EXPECT_EQ(got.size(), 2u);
}

}  // namespace
}  // namespace orvanta
