// Only the answer asked for is taken: the judge of dump answers and replies, and saves and
// loads that meet a report meant for another program on the same instrument.
#include <gtest/gtest.h>

#include "devices/Bytes.h"
#include "presets/PresetProtocol.h"
#include "presets/PresetTransfer.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta {
namespace {

using testing::RunningTool;
using Part = PresetProtocol::AnswerPart;

PresetMessage message(PresetCode code, uint16_t first = 0, uint16_t second = 0) {
    PresetMessage m{};
    putLe16(m, 0, static_cast<uint16_t>(code));
    putLe16(m, 2, first);
    putLe16(m, 4, second);
    return m;
}

// A data header names its preset index in bytes 2-3 and its area in bytes 4-5.
PresetMessage header(uint16_t area, uint16_t index) {
    return message(PresetCode::DataHeader, index, area);
}

TEST(AnswerCheck, OnlyTheHeaderOfTheAskedPresetAndItsDataAreTaken) {
    const struct {
        const char* what;
        PresetMessage message;
        bool headerSeen;
        Part expected;
    } cases[] = {
        {"the header asked for", header(2, 0x0105), false, Part::Header},
        {"another preset's header", header(2, 0x0106), false, Part::Foreign},
        {"another area's header", header(0, 0x0105), false, Part::Foreign},
        {"area and index swapped", header(0x0105, 2), false, Part::Foreign},
        {"data before any header", message(PresetCode::RawData, 1), false, Part::Foreign},
        {"a DataEnd before any header", message(PresetCode::DataEnd, 22), false, Part::Foreign},
        {"an acknowledgement", message(PresetCode::SetPcConnection, 1), false, Part::Foreign},
        {"raw data after the header", message(PresetCode::RawData, 7), true, Part::Data},
        {"the DataEnd after the header", message(PresetCode::DataEnd, 22), true, Part::End},
        {"a second header, even the same", header(2, 0x0105), true, Part::Foreign},
        {"a dump request", message(PresetCode::DumpRequest, 2, 0x0105), true, Part::Foreign},
        {"an acknowledgement inside", message(PresetCode::SetPcConnection, 1), true, Part::Foreign},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PresetProtocol::judgeAnswerPart(c.message, 2, 0x0105, c.headerSeen), c.expected);
    }

    const uint8_t ack[] = {0x21, 0x00, 0x01, 0x00};
    EXPECT_TRUE(PresetProtocol::repliesTo(ack, 0x0021));
    EXPECT_FALSE(PresetProtocol::repliesTo(ack, 0x0002));
    EXPECT_FALSE(PresetProtocol::repliesTo(std::span(ack).first(1), 0x0021));
}

// Message 0 of a save enters the PC connection; then dumps alternate areas 0 and 2 (bank
// kinds: bank and bank + 2) for presets 0, 1, ...
TEST(AnswerCheck, AForeignReportFailsTheSaveWithSevenAndKeepsTheEarlierFile) {
    const struct {
        const char* what;
        uint32_t kind;
        bool bankB;
        int64_t atMessage;
        std::size_t after;
        PresetMessage report;
    } cases[] = {
        {"another preset's header first", kBrio, false, 1, 0, header(0, 5)},
        {"another area's header first", kBrio, false, 2, 0, header(0, 0)},
        {"another program's acknowledgement", kBrio, false, 3, 0, message(PresetCode::DataEnd, 1)},
        {"a header inside the last answer", kBrio, false, 512, 20, header(2, 255)},
        // Taken as this answer's DataEnd; the rest of it then starts the next dump's answer.
        {"an acknowledgement inside an answer", kBrio, false, 1, 5,
         message(PresetCode::DataEnd, 1)},
        {"bank A's header in a bank B save", kNimbus, true, 1, 0, header(0, 0)},
    };
    const std::vector<uint8_t> earlier = {4, 3, 2, 1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RunningTool t(c.kind);
        const std::string path = t.file("kept.orvanta");
        testing::writeBytes(path, earlier);
        t.device().interleaveReport(c.atMessage, c.after, c.report);
        t.tool.window.answerDialog(path);

        c.bankB ? t.tool.dispatcher.saveBankB() : t.tool.dispatcher.savePresets();

        EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (7)");
        EXPECT_EQ(testing::readBytes(path), earlier);
        EXPECT_EQ(t.folder.names(), std::vector<std::string>{"kept.orvanta"});
        EXPECT_FALSE(t.device().inPcConnection());
        EXPECT_FALSE(t.device().isOpen());
    }
}

TEST(AnswerCheck, AReplyToAnotherMessageFailsTheLoadWithSeven) {
    RunningTool t(kBrio);
    const std::string path = t.file("in.orvanta");
    t.tool.window.answerDialog(path);
    t.tool.dispatcher.savePresets();
    ASSERT_EQ(t.tool.window.status(), "File saved successfully");

    // Before the reply to the load's first message, the answer to another program's dump.
    t.device().interleaveReport(t.device().messageCount(), 0, header(0, 0));
    t.tool.window.answerDialog(path);
    t.tool.dispatcher.loadPresets();

    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (7)");
    EXPECT_FALSE(t.device().isOpen());
}

}  // namespace
}  // namespace orvanta
