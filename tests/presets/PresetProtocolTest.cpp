/*
 * Pins the bytes of the preset messages and the rules by which they are read and changed. Codes,
 * areas and values take two bytes each, low byte first, so 0x0102 goes out as 02 01. The tables
 * set near misses beside the real codes, to catch a comparison that looks at one byte only.
 */
#include "presets/PresetProtocol.h"

#include <gtest/gtest.h>

#include "devices/Bytes.h"
#include "presets/PresetTransfer.h"

namespace orvanta {
namespace {

PresetMessage withPrefix(std::initializer_list<uint8_t> prefix) {
    // The braces zero the whole message, so the equality checks also cover the bytes after the
    // prefix.
    PresetMessage message{};
    std::copy(prefix.begin(), prefix.end(), message.begin());
    return message;
}

TEST(PresetProtocol, BuildsMessagesWithZeroPayload) {
    EXPECT_EQ(PresetProtocol::setPcConnection(1), withPrefix({0x21, 0x00, 0x01, 0x00}));
    EXPECT_EQ(PresetProtocol::setPcConnection(0), withPrefix({0x21, 0x00, 0x00, 0x00}));
    EXPECT_EQ(PresetProtocol::dumpRequest(0x0102, 0x0304),
              withPrefix({0x03, 0x00, 0x02, 0x01, 0x04, 0x03}));
}

TEST(PresetProtocol, OnlyThreeWholeCodesExpectAReply) {
    // 0x0102 shares its low byte with 0x0002, and 0x2100 is 0x0021 with its bytes swapped; neither
    // expects a reply.
    const struct {
        uint16_t code;
        bool reply;
    } cases[] = {{0x0002, true},  {0x0006, true},  {0x0021, true},  {0x0000, false},
                 {0x0001, false}, {0x0003, false}, {0x0004, false}, {0x0005, false},
                 {0x0102, false}, {0x0202, false}, {0x2100, false}, {0x0121, false},
                 {0xFF02, false}, {0xFFFF, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(PresetTransfer::expectsReply(c.code), c.reply) << std::hex << c.code;
    }
}

TEST(PresetProtocol, RewritesOnlyTheAreaOfDataHeadersForABank) {
    // Bank -1 leaves the area alone. For a real bank, areas 0 and 1 become the bank and areas 2
    // and 3 become bank + 2, so area 3 for bank 0 is sent as 2.
    const struct {
        uint16_t code;
        uint16_t area;
        int32_t bank;
        uint16_t sent;
    } cases[] = {
        {0x0004, 0, -1, 0},          {0x0004, 3, -1, 3}, {0x0004, 0, 0, 0}, {0x0004, 1, 0, 0},
        {0x0004, 2, 0, 2},           {0x0004, 3, 0, 2},  {0x0004, 0, 1, 1}, {0x0004, 1, 1, 1},
        {0x0004, 2, 1, 3},           {0x0004, 3, 1, 3},  {0x0004, 4, 0, 4}, {0x0004, 4, 1, 4},
        {0x0004, 0x0100, 1, 0x0100}, {0x0001, 1, 0, 1},  {0x0104, 1, 0, 1}, {0x0002, 3, 0, 3},
    };
    for (const auto& c : cases) {
        PresetMessage message{};
        for (std::size_t i = 0; i < message.size(); ++i) {
            // A different filler in each byte makes a stray write elsewhere in the message
            // visible.
            message[i] = static_cast<uint8_t>(0xA0 + i);
        }
        putLe16(message, 0, c.code);
        putLe16(message, 4, c.area);
        PresetMessage expected = message;
        putLe16(expected, 4, c.sent);

        PresetProtocol::rewriteForBank(message, c.bank);
        EXPECT_EQ(message, expected)
            << "code " << c.code << " area " << c.area << " bank " << c.bank;
    }
}

TEST(PresetProtocol, ReadsTheAckFromBytesTwoAndThree) {
    const uint8_t refusal[] = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF};
    const uint8_t one[] = {0x00, 0x00, 0x01, 0x00};
    const uint8_t high[] = {0x00, 0x00, 0x00, 0x01};
    // Byte 2 holds 1, but without byte 3 there is no whole value, so the result is 0, as for a
    // refusal.
    const uint8_t tooShort[] = {0x21, 0x00, 0x01};
    EXPECT_EQ(PresetProtocol::ackOf(refusal), 0);
    EXPECT_EQ(PresetProtocol::ackOf(one), 1);
    EXPECT_EQ(PresetProtocol::ackOf(high), 0x0100);
    EXPECT_EQ(PresetProtocol::ackOf(tooShort), 0);
}

}  // namespace
}  // namespace orvanta
