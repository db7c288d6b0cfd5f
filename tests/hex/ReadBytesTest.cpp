#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "tests/hex/HexFixture.h"

namespace orvanta::testing {
namespace {

constexpr int32_t kTop = static_cast<int32_t>(FirmwareImage::Capacity);

class ReadBytes : public HexFileTest {
  protected:
    void SetUp() override {
        HexFileTest::SetUp();
        // 16 bytes at 2048 and at 1024 below the top, one byte at 0x0100, the last byte but
        // one and the last byte of the image.
        ASSERT_EQ(loadText(hexLinearBase(0x000F) + hexData(0xF800, bytesFrom(0x10, 16)) +
                           hexData(0xFC00, bytesFrom(0x40, 16)) + hexData(0xFFFE, {0x99}) +
                           hexData(0xFFFF, {0x77}) + hexLinearBase(0) + hexData(0x0100, {0x5A}) +
                           kHexEnd),
                  35);
    }
};

TEST_F(ReadBytes, RangesInsideTheImageGiveLoadedBytesAndFfElsewhere) {
    struct Case {
        int32_t address;
        int32_t length;
        std::vector<std::pair<int32_t, uint8_t>> expected;  // offset, value; 0xFF elsewhere
    };
    std::vector<std::pair<int32_t, uint8_t>> top2048;
    std::vector<std::pair<int32_t, uint8_t>> top1024;
    for (int32_t i = 0; i < 16; ++i) {
        top2048.push_back({i, static_cast<uint8_t>(0x10 + i)});
        top2048.push_back({1024 + i, static_cast<uint8_t>(0x40 + i)});
        top1024.push_back({i, static_cast<uint8_t>(0x40 + i)});
    }
    top2048.push_back({2046, 0x99});
    top1024.push_back({1022, 0x99});
    top1024.push_back({1023, 0x77});
    const std::vector<Case> cases = {
        {kTop - 2048, 2048 - 1, top2048},  // ends at the last address but one
        {kTop - 1024, 1024, top1024},      // ends at the last address: still inside
        {kTop - 3, 2, {{1, 0x99}}},       {kTop - 2, 2, {{0, 0x99}, {1, 0x77}}},
        {0x00FF, 3, {{1, 0x5A}}},         {0, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        std::vector<uint8_t> expected(static_cast<std::size_t>(c.length), 0xFF);
        for (auto [offset, value] : c.expected) {
            expected[static_cast<std::size_t>(offset)] = value;
        }
        std::vector<uint8_t> got(static_cast<std::size_t>(c.length), 0x00);
        image_->readBytes(c.address, c.length, got.data());
        EXPECT_EQ(got, expected);
    }
    std::array<uint8_t, 1024> block{};
    image_->readBytes(kTop - 2048, 1024, block.data());
    EXPECT_EQ(block[0], 0x10);
    EXPECT_EQ(block[15], 0x1F);
    EXPECT_EQ(block[16], 0xFF);
}

TEST_F(ReadBytes, RangesPastTheTopOrNegativeGiveOnlyFf) {
    struct Case {
        int32_t address;
        int32_t length;
    };
    for (const Case& c : std::vector<Case>{{kTop - 1024, 1025},
                                           {kTop - 1, 2},
                                           {kTop, 1},
                                           {-1, 4},
                                           {INT32_MAX, 8},
                                           {kTop - 2048, INT32_MAX / 1024}}) {
        SCOPED_TRACE(c.address);
        std::vector<uint8_t> got(static_cast<std::size_t>(c.length), 0x00);
        image_->readBytes(c.address, c.length, got.data());
        EXPECT_EQ(got, std::vector<uint8_t>(got.size(), 0xFF));
    }
}

TEST_F(ReadBytes, NonPositiveLengthWritesNothing) {
    for (int32_t length : {0, -1, INT32_MIN}) {
        std::array<uint8_t, 4> guard{1, 2, 3, 4};
        image_->readBytes(0x0100, length, guard.data());
        EXPECT_EQ(guard, (std::array<uint8_t, 4>{1, 2, 3, 4})) << length;
    }
}

}  // namespace
}  // namespace orvanta::testing
