#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/hex/HexFixture.h"

namespace orvanta::testing {
namespace {

constexpr std::size_t kChunk = 64 * 1024;

// The 16-byte record at 0x0100, padded with characters that are never examined up to
// `width` characters before `rest`.
std::string paddedRecord(std::size_t width, const std::string& rest) {
    std::string line = hexData(0x0100, bytesFrom(0xA0, 16), "");
    line.resize(width, 'p');
    return line + rest;
}

// Ignored records (type 5, padded) making up exactly `length` characters.
std::string filler(std::size_t length) {
    std::string out;
    while (length > 0) {
        std::size_t width = length >= 2000 ? 1000 : (length > 1000 ? length / 2 : length);
        std::string line = ":0000000500";
        line.resize(width - 1, 'f');
        out += line + "\n";
        length -= width;
    }
    return out;
}

struct Shape {
    const char* name;
    std::string line;
    int32_t result;
};

TEST_F(HexFileTest, LongLinesAreJudgedIn1023CharacterPiecesWhereverTheyFallInTheFile) {
    const std::string end = kHexEnd;
    const std::vector<Shape> shapes = {
        {"1022 characters and LF, whole", paddedRecord(1022, "\n"), 16},
        {"1022 characters and CRLF, whole", paddedRecord(1022, "\r\n"), 16},
        {"1023 characters and LF, the LF alone is refused", paddedRecord(1023, "\n"), -2},
        {"1023 characters and CRLF, the LF alone is refused", paddedRecord(1023, "\r\n"), -2},
        {"1022 characters and CR, whole", paddedRecord(1022, "\r"), 16},
        {"1022 characters and LF CR, whole", paddedRecord(1022, "\n\r"), 16},
        {"1023 characters and CR, the CR alone is refused", paddedRecord(1023, "\r"), -2},
        {"second piece is junk", paddedRecord(1023, "junk\n"), -2},
        {"second piece is a record of its own", paddedRecord(1023, end), 16},
        {"three pieces", paddedRecord(1023, filler(1023).substr(0, 1023) + end), 16},
        {"end record without line end at the end of the file", paddedRecord(1023, ":00000001FF"),
         16},
    };
    // Start of the file, and starts just before the read chunk's end, so that pieces, the
    // "\r" of "\r\n" and the line end fall on either side of it.
    const std::vector<std::size_t> starts = {0,
                                             kChunk - 1,
                                             kChunk - 2,
                                             kChunk - 511,
                                             kChunk - 1022,
                                             kChunk - 1023,
                                             kChunk - 1024,
                                             kChunk - 1025};
    for (const Shape& shape : shapes) {
        for (std::size_t start : starts) {
            SCOPED_TRACE(std::string(shape.name) + " at " + std::to_string(start));
            const bool endsLine = shape.line.back() == '\n' || shape.line.back() == '\r';
            const std::string trailer = endsLine ? hexData(0x0200, {1}) + end : std::string();
            const std::string text = filler(start) + shape.line + trailer;
            ASSERT_EQ(text.find(shape.line), start);
            const int32_t expected =
                shape.result < 0 || trailer.empty() || shape.line.find(end) != std::string::npos
                    ? shape.result
                    : shape.result + 1;
            EXPECT_EQ(loadText(text), expected);
            if (expected > 0) {
                EXPECT_EQ(image_->bytes[0x010F], 0xAF);
            }
        }
    }
}

TEST_F(HexFileTest, ManyChunksOfRecordsLoadWithAnyLineEnd) {
    constexpr uint32_t kRecords = 12000;  // 192000 bytes across three 64 KiB bases
    for (const char* lineEnd : {"\n", "\r\n", "\r", "\n\r"}) {
        SCOPED_TRACE(std::string(lineEnd) == "\n"     ? "LF"
                     : std::string(lineEnd) == "\r\n" ? "CR LF"
                     : std::string(lineEnd) == "\r"   ? "CR"
                                                      : "LF CR");
        std::string text;
        for (uint32_t i = 0; i < kRecords; ++i) {
            const uint32_t address = i * 16;
            if ((address & 0xFFFF) == 0) {
                text += hexLinearBase(static_cast<uint16_t>(address >> 16), lineEnd);
            }
            text += hexData(static_cast<uint16_t>(address),
                            bytesFrom(static_cast<uint8_t>(i * 7), 16), lineEnd);
        }
        text += kHexEnd;
        ASSERT_EQ(loadText(text), static_cast<int32_t>(kRecords * 16));
        EXPECT_EQ(image_->extent(), kRecords * 16);
        for (uint32_t address = 0; address < kRecords * 16; ++address) {
            const auto expected = static_cast<uint8_t>((address / 16) * 7 + address % 16);
            ASSERT_EQ(image_->bytes[address], expected) << address;
            ASSERT_TRUE(isLoaded(address)) << address;
        }
        EXPECT_FALSE(isLoaded(kRecords * 16));
    }
}

}  // namespace
}  // namespace orvanta::testing
