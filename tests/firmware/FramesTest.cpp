// KBOOT and HalfKay frames against the bytes a bootloader expects.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "firmware/HalfKayFrames.h"
#include "firmware/KbootFrames.h"

namespace orvanta {
namespace {

using Bytes = std::vector<uint8_t>;

std::array<uint8_t, kboot::kFrameLength> commandFrame(uint8_t tag, uint8_t flags, uint32_t first,
                                                      uint32_t second) {
    std::array<uint8_t, kboot::kCommandPacketLength> packet{};
    kboot::buildCommandPacket(packet, tag, flags, first, second);
    std::array<uint8_t, kboot::kFrameLength> frame;
    frame.fill(0xEE);  // a dirty buffer must come out clean
    kboot::buildFrame(frame, kboot::kCommandOut, packet);
    return frame;
}

Bytes padded(Bytes head) {
    head.resize(kboot::kFrameLength, 0);
    return head;
}

// A command response report (id 3, 12 bytes) with this payload.
std::array<uint8_t, kboot::kFrameLength> responseFrame(const Bytes& payload) {
    std::array<uint8_t, kboot::kFrameLength> frame{};
    const Bytes head = padded({0x03, 0x00, 0x0C, 0x00});
    std::copy(head.begin(), head.end(), frame.begin());
    std::copy(payload.begin(), payload.end(), frame.begin() + 4);
    return frame;
}

TEST(KbootFrames, CommandFramesEqualTheExampleFrames) {
    struct Case {
        const char* name;
        std::array<uint8_t, kboot::kFrameLength> frame;
        Bytes expected;
    };
    const Case cases[] = {
        {"erase 4096",
         commandFrame(kboot::kFlashEraseRegion, 0, 0, 4096),
         {0x01, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
          0x00}},
        {"write 1024",
         commandFrame(kboot::kWriteMemory, kboot::kFlagHasDataPhase, 0, 1024),
         {0x01, 0x00, 0x0C, 0x00, 0x04, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0x00,
          0x00}},
        {"property 1",
         commandFrame(kboot::kGetProperty, 0, kboot::kCurrentVersion, 0),
         {0x01, 0x00, 0x0C, 0x00, 0x07, 0x00, 0x00, 0x02, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00}},
        {"read 0x12345",
         commandFrame(kboot::kReadMemory, 0, 0, 0x12345),
         {0x01, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x45, 0x23, 0x01,
          0x00}},
        {"reset",
         commandFrame(kboot::kReset, 0, 0, 0),
         {0x01, 0x00, 0x0C, 0x00, 0x0B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
          0x00}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.frame.begin(), c.frame.end()), padded(c.expected)) << c.name;
    }
}

TEST(KbootFrames, DataFramesCarryTheirLengthAndZeroPadding) {
    std::array<uint8_t, kboot::kFrameLength> frame;
    frame.fill(0xEE);
    const uint8_t one[] = {0x5A};
    kboot::buildFrame(frame, kboot::kDataOut, one);
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), padded({0x02, 0x00, 0x01, 0x00, 0x5A}));

    kboot::buildFrame(frame, kboot::kDataOut, {});
    EXPECT_EQ(Bytes(frame.begin(), frame.end()), padded({0x02, 0x00, 0x00, 0x00}));
}

TEST(KbootFrames, TheExampleEraseAnswerIsASuccess) {
    std::array<uint8_t, kboot::kFrameLength> frame{};
    const Bytes answer = padded({0x03, 0x00, 0x0C, 0x00, 0xA0, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
                                 0x00, 0x02, 0x00, 0x00, 0x00});
    std::copy(answer.begin(), answer.end(), frame.begin());
    EXPECT_EQ(kboot::classifyReport(frame, 36), kboot::ReportKind::Answer);
    EXPECT_EQ(kboot::checkGenericResponse(true, frame, kboot::kFlashEraseRegion), 0);
    EXPECT_EQ(kboot::checkGenericResponse(true, frame, kboot::kWriteMemory),
              kboot::kOtherCommandAnswered);
}

TEST(KbootFrames, ReportsAreClassifiedByIdLengthAndBytesReceived) {
    struct Case {
        const char* name;
        Bytes head;
        int received;
        kboot::ReportKind kind;
    };
    using K = kboot::ReportKind;
    const Case cases[] = {
        {"read error", {0x03, 0, 12, 0}, -1, K::NoAnswer},
        {"time-out", {0x03, 0, 12, 0}, 0, K::NoAnswer},
        {"three bytes", {0x03, 0, 12, 0}, 3, K::NoAnswer},
        {"report id 4", {0x04, 0, 12, 0}, 36, K::NoAnswer},
        {"report id 1", {0x01, 0, 12, 0}, 36, K::NoAnswer},
        {"empty", {0x03, 0, 0, 0}, 36, K::Empty},
        {"empty header only", {0x03, 0, 0, 0}, 4, K::Empty},
        {"length fits exactly", {0x03, 0, 12, 0}, 16, K::Answer},
        {"length one beyond", {0x03, 0, 13, 0}, 16, K::NoAnswer},
        {"length 256 in the high byte", {0x03, 0, 0, 1}, 36, K::NoAnswer},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kboot::kFrameLength> frame{};
        std::copy(c.head.begin(), c.head.end(), frame.begin());
        EXPECT_EQ(kboot::classifyReport(frame, c.received), c.kind) << c.name;
    }
}

TEST(KbootFrames, GenericResponseFaultsAreJudgedInOrder) {
    struct Case {
        const char* name;
        bool answered;
        uint8_t responseTag;
        uint32_t status;
        uint32_t commandTag;
        int expected;
    };
    const Case cases[] = {
        {.name = "no answer beats everything",
         .answered = false,
         .responseTag = 0x00,
         .status = 5,
         .commandTag = 0x09,
         .expected = kboot::kNoAnswer},
        {.name = "not generic beats tag and status",
         .answered = true,
         .responseTag = 0xA7,
         .status = 5,
         .commandTag = 0x09,
         .expected = kboot::kNotGenericResponse},
        {.name = "other command beats status",
         .answered = true,
         .responseTag = 0xA0,
         .status = 5,
         .commandTag = 0x09,
         .expected = kboot::kOtherCommandAnswered},
        {.name = "tag in the upper bytes differs",
         .answered = true,
         .responseTag = 0xA0,
         .status = 0,
         .commandTag = 0x0102,
         .expected = kboot::kOtherCommandAnswered},
        {.name = "refused",
         .answered = true,
         .responseTag = 0xA0,
         .status = 0x10000,
         .commandTag = 0x02,
         .expected = kboot::kCommandRefused},
        {.name = "success",
         .answered = true,
         .responseTag = 0xA0,
         .status = 0,
         .commandTag = 0x02,
         .expected = kboot::kAnswerOk},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kboot::kFrameLength> frame{};
        frame[0] = kboot::kCommandIn;
        frame[4] = c.responseTag;
        for (int i = 0; i < 4; ++i) {
            frame[8 + i] = static_cast<uint8_t>(c.status >> (8 * i));
            frame[12 + i] = static_cast<uint8_t>(c.commandTag >> (8 * i));
        }
        EXPECT_EQ(kboot::checkGenericResponse(c.answered, frame, kboot::kFlashEraseRegion),
                  c.expected)
            << c.name;
    }
}

TEST(KbootFrames, ReadMemoryAnswersAreJudgedByTagStatusAndByteCount) {
    struct Case {
        const char* name;
        bool answered;
        Bytes payload;
        int expected;
    };
    const Case cases[] = {
        {"none", false, {}, kboot::kNoAnswer},
        {"ready for 0x40 bytes",
         true,
         {0xA3, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0x40, 0, 0, 0},
         kboot::kAnswerOk},
        {"refused", true, {0xA3, 0x00, 0x00, 0x02, 0x11, 0x27, 0, 0, 0, 0, 0, 0}, 4},
        {"refused by a generic response",
         true,
         {0xA0, 0x00, 0x00, 0x02, 0x11, 0x27, 0, 0, 0x03, 0, 0, 0},
         kboot::kCommandRefused},
        {"generic success instead of the data's announcement",
         true,
         {0xA0, 0x00, 0x00, 0x02, 0, 0, 0, 0, 0x03, 0, 0, 0},
         kboot::kNotGenericResponse},
        {"a property answer", true, {0xA7, 0x00, 0x00, 0x02, 0, 0, 0, 0, 0x40, 0, 0, 0}, 2},
        {"another byte count",
         true,
         {0xA3, 0x01, 0x00, 0x02, 0, 0, 0, 0, 0x20, 0, 0, 0},
         kboot::kOtherCommandAnswered},
    };
    for (const Case& c : cases) {
        const auto frame = responseFrame(c.payload);
        EXPECT_EQ(kboot::checkReadMemoryResponse(c.answered, frame, 0x40), c.expected) << c.name;
    }
}

// Only an answer to GetProperty counts for the presence check; a response to another
// command (another program's, on the same bootloader) does not.
TEST(KbootFrames, PropertyAnswersAreOnlyThoseToGetProperty) {
    struct Case {
        const char* name;
        bool answered;
        Bytes payload;
        int expected;
    };
    const Case cases[] = {
        {"none", false, {}, kboot::kNoAnswer},
        {"a property response", true, {0xA7, 0, 0, 2, 0, 0, 0, 0, 0x00, 0x02, 0x01, 0x4B}, 0},
        {"an unknown property", true, {0xA7, 0, 0, 2, 0x3C, 0x28, 0, 0, 0, 0, 0, 0}, 0},
        {"GetProperty not known", true, {0xA0, 0, 0, 2, 0x3D, 0x27, 0, 0, 0x07, 0, 0, 0}, 0},
        {"a generic response to WriteMemory",
         true,
         {0xA0, 0, 0, 2, 0, 0, 0, 0, 0x04, 0, 0, 0},
         kboot::kOtherCommandAnswered},
        {"a ReadMemory response",
         true,
         {0xA3, 1, 0, 2, 0, 0, 0, 0, 0x40, 0, 0, 0},
         kboot::kNotGenericResponse},
    };
    for (const Case& c : cases) {
        const auto frame = responseFrame(c.payload);
        EXPECT_EQ(kboot::checkPropertyResponse(c.answered, frame), c.expected) << c.name;
    }
}

TEST(KbootFrames, DataInReportsGiveTheirPayload) {
    struct Case {
        const char* name;
        Bytes head;
        int received;
        std::size_t payload;
    };
    const Case cases[] = {
        {"full", {0x04, 0, 32, 0}, 36, 32},
        {"the last, shorter", {0x04, 0, 5, 0}, 36, 5},
        {"time-out", {0x04, 0, 32, 0}, 0, 0},
        {"command-in instead", {0x03, 0, 12, 0}, 36, 0},
        {"no data", {0x04, 0, 0, 0}, 36, 0},
        {"length beyond the bytes", {0x04, 0, 32, 0}, 20, 0},
        {"length beyond a frame", {0x04, 0, 33, 0}, 36, 0},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, kboot::kFrameLength> frame{};
        std::copy(c.head.begin(), c.head.end(), frame.begin());
        frame[4] = 0x5A;
        const auto payload = kboot::dataInPayload(frame, c.received);
        EXPECT_EQ(payload.size(), c.payload) << c.name;
        if (!payload.empty()) {
            EXPECT_EQ(payload.data(), frame.data() + 4) << c.name;
        }
    }
}

TEST(KbootFrames, EraseCoversWholeMultiplesOf4096) {
    const std::pair<uint32_t, uint32_t> cases[] = {{0, 0},       {1, 4096},    {33, 4096},
                                                   {4096, 4096}, {4097, 8192}, {0xFFFF0, 0x100000}};
    for (const auto& [count, erased] : cases) {
        EXPECT_EQ(kboot::eraseByteCount(count), erased) << count;
    }
}

TEST(HalfKayFrames, HeaderCarriesTheLow24AddressBitsThenZeros) {
    const std::pair<uint32_t, Bytes> cases[] = {
        {0x000000, {0x00, 0x00, 0x00}},
        {0x03FC00, {0x00, 0xFC, 0x03}},
        {0x123456, {0x56, 0x34, 0x12}},
        {0x1000400, {0x00, 0x04, 0x00}},
    };
    for (const auto& [address, head] : cases) {
        std::vector<uint8_t> frame(halfkay::kHeaderLength + 4, 0xEE);
        halfkay::buildBlockHeader(frame, address);
        Bytes expected = head;
        expected.resize(halfkay::kHeaderLength, 0);
        expected.resize(frame.size(), 0xEE);  // the block area is left alone
        EXPECT_EQ(frame, expected) << std::hex << address;
        EXPECT_EQ(halfkay::blockAddress(frame), address & 0xFFFFFF);
    }
}

TEST(HalfKayFrames, RebootFrameIsThreeFFsThenZerosOverTheWholeLength) {
    std::vector<uint8_t> frame(1088, 0x5A);
    halfkay::buildRebootFrame(frame);
    Bytes expected(1088, 0);
    expected[0] = expected[1] = expected[2] = 0xFF;
    EXPECT_EQ(frame, expected);
    EXPECT_EQ(halfkay::blockAddress(frame), halfkay::kRebootAddress);
}

}  // namespace
}  // namespace orvanta
