#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "tests/hex/HexFixture.h"

namespace orvanta::testing {
namespace {

struct Probe {
    uint32_t address;
    std::optional<uint8_t> value;  // nullopt: not loaded, reads 0xFF
};

struct LoadCase {
    const char* name;
    std::string text;
    int32_t result;
    uint32_t lowest = 0;
    uint32_t extent = 0;
    std::vector<Probe> probes = {};
    friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
};

std::string join(std::initializer_list<std::string> lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line;
    }
    return out;
}

std::string withCrLf(std::string text) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

const std::string kSixteenAt0100 = join({hexData(0x0100, bytesFrom(0xA0, 16)), kHexEnd});

std::vector<LoadCase> loadCases() {
    std::string lowerCase = kSixteenAt0100;
    for (char& c : lowerCase) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    std::string badChecksum = hexData(0x0020, bytesFrom(0x20, 16));
    badChecksum[badChecksum.size() - 2] ^= 1;
    std::string badLinear = hexLinearBase(0x0002);
    badLinear[badLinear.size() - 2] ^= 1;
    std::string lastLineOpen = kSixteenAt0100;
    lastLineOpen.pop_back();

    const std::vector<Probe> sixteenAt0100 = {
        {0x00FF, std::nullopt}, {0x0100, 0xA0}, {0x010F, 0xAF}, {0x0110, std::nullopt}};
    return {
        {"OnlyEndRecord", kHexEnd, 0, 0, 0, {{0x0000, std::nullopt}, {0xFFFFF, std::nullopt}}},
        {"EmptyFile", "", -2},
        {"SixteenBytesAt0100", kSixteenAt0100, 16, 0x0100, 0x0110, sixteenAt0100},
        {"CrLfLineEnds", withCrLf(kSixteenAt0100), 16, 0x0100, 0x0110, sixteenAt0100},
        {"LowerCaseDigits", lowerCase, 16, 0x0100, 0x0110, sixteenAt0100},
        {"LastLineWithoutLineEnd", lastLineOpen, 16, 0x0100, 0x0110, sixteenAt0100},
        {"NoEndRecord", hexData(0x0100, bytesFrom(0xA0, 16)), -2},
        {"CutShortWithinARecord", kSixteenAt0100.substr(0, 20), -2},
        {"OverlappingRecordsCountTwiceLaterValuesStay",
         join(
             {hexData(0x0100, bytesFrom(0x00, 16)), hexData(0x0100, bytesFrom(0x50, 16)), kHexEnd}),
         32,
         0x0100,
         0x0110,
         {{0x0100, 0x50}, {0x010F, 0x5F}}},
        {"GapIsNotCountedButInTheExtent",
         join(
             {hexData(0x0000, bytesFrom(0x00, 16)), hexData(0x2000, bytesFrom(0x10, 16)), kHexEnd}),
         32,
         0x0000,
         0x2010,
         {{0x0010, std::nullopt}, {0x200F, 0x1F}}},
        {"LinearBase0001MovesDataTo10000",
         join({hexLinearBase(0x0001), hexData(0x0000, bytesFrom(0x30, 4)), kHexEnd}),
         4,
         0x10000,
         0x10004,
         {{0x0000, std::nullopt}, {0x10000, 0x30}, {0x10003, 0x33}}},
        {"LinearBase0800RefusesEvenTheEndRecord", join({hexLinearBase(0x0800), kHexEnd}), -2},
        {"SixteenBytesEndingAtTheImagesLastAddressStored",
         join({hexLinearBase(0x000F), hexData(0xFFF0, bytesFrom(0x40, 16)), kHexEnd}),
         16,
         0xFFFF0,
         0x100000,
         {{0xFFFEF, std::nullopt}, {0xFFFF0, 0x40}, {0xFFFFF, 0x4F}}},
        {"SixteenBytesOneBeyondTheImagesLastAddressRefused",
         join({hexLinearBase(0x000F), hexData(0xFFF1, bytesFrom(0, 16)), kHexEnd}), -2},
        {"FifteenBytesBelowTheImagesLastAddressAccepted",
         join({hexLinearBase(0x000F), hexData(0xFFF0, bytesFrom(0x40, 15)), kHexEnd}),
         15,
         0xFFFF0,
         0xFFFFF,
         {{0xFFFFE, 0x4E}, {0xFFFFF, std::nullopt}}},
        {"BadDataChecksumOnLine3",
         join({hexData(0x0000, bytesFrom(0, 16)), hexData(0x0010, bytesFrom(0x10, 16)), badChecksum,
               hexData(0x0030, bytesFrom(0x30, 16)), kHexEnd}),
         -2},
        {"BadLinearChecksumSkippedKeepsThePreviousBase",
         join({hexLinearBase(0x0001), badLinear, hexData(0x0010, bytesFrom(0x60, 2)), kHexEnd}),
         2,
         0x10010,
         0x10012,
         {{0x10010, 0x60}, {0x20010, std::nullopt}}},
        {"UnreadableLinearValueSkipped",
         join({":02000004ZZZZFA\n", hexData(0x0010, bytesFrom(0x60, 2)), kHexEnd}),
         2,
         0x0010,
         0x0012,
         {{0x0010, 0x60}}},
        {"NothingAfterTheEndRecordIsRead",
         join({hexData(0x0000, bytesFrom(0, 8)), kHexEnd, "\n", "garbage\n",
               hexData(0x0100, bytesFrom(0, 8)), ":10\n"}),
         8,
         0x0000,
         0x0008,
         {{0x0100, std::nullopt}}},
        {"BlankLineBetweenRecords",
         join({hexData(0x0000, bytesFrom(0, 8)), "\n", hexData(0x0100, bytesFrom(0, 8)), kHexEnd}),
         -2},
        {"BlankLineWithCrLfBetweenRecords",
         join({hexData(0x0000, bytesFrom(0, 8)), "\r\n", kHexEnd}), -2},
        {"BlankLineWithCrBetweenRecords",
         join({hexData(0x0000, bytesFrom(0, 8), "\r"), "\r", kHexEnd}), -2},
        {"TextBeforeTheFirstRecord", join({"; firmware\n", kSixteenAt0100}), -2},
    };
}

class LoadTable : public HexFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTable, LoadsCountsAndPlacesTheBytes) {
    const LoadCase& c = GetParam();
    // A previous load must leave no trace.
    ASSERT_EQ(loadText(join({hexData(0x0000, bytesFrom(0x77, 16)), hexData(0x0150, {1}), kHexEnd})),
              17);

    const uint8_t* out = nullptr;
    const int32_t result = reader_->load(writeFile(c.text).c_str(), out);

    ASSERT_EQ(result, c.result);
    if (result < 0) {
        EXPECT_EQ(out, nullptr);
        return;
    }
    EXPECT_EQ(out, image_->bytes.data());
    EXPECT_EQ(image_->dataByteCount, c.result);
    EXPECT_EQ(image_->extent(), c.extent);
    EXPECT_EQ(image_->lowestLoaded(), c.lowest);
    for (const Probe& probe : c.probes) {
        SCOPED_TRACE(probe.address);
        EXPECT_EQ(isLoaded(probe.address), probe.value.has_value());
        EXPECT_EQ(image_->bytes[probe.address], probe.value.value_or(0xFF));
    }
    // Nothing outside [lowest, extent) is loaded.
    for (uint32_t address : {c.lowest - 1, c.extent, 0x0000u, 0x0150u, 0xFFFFFu}) {
        if (address < FirmwareImage::Capacity && (address < c.lowest || address >= c.extent)) {
            EXPECT_FALSE(isLoaded(address)) << address;
            EXPECT_EQ(image_->bytes[address], 0xFF) << address;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, LoadTable, ::testing::ValuesIn(loadCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// The same records with each kind of line end, and with the kinds mixed.
TEST_F(HexFileTest, EveryLineEndGivesTheSameImage) {
    const auto records = [](const char* lineEnd) {
        return hexData(0x0000, bytesFrom(0x10, 16), lineEnd) + hexLinearBase(0x0001, lineEnd) +
               hexData(0x2000, bytesFrom(0x80, 5), lineEnd) + hexRecord(0x01, 0, {}, lineEnd);
    };
    const std::string mixed = hexData(0x0000, bytesFrom(0x10, 16), "\r") +
                              hexLinearBase(0x0001, "\n\r") +
                              hexData(0x2000, bytesFrom(0x80, 5), "\r\n") + kHexEnd;
    for (const std::string& text :
         {records("\n"), records("\r\n"), records("\r"), records("\n\r"), mixed}) {
        SCOPED_TRACE(text);
        ASSERT_EQ(loadText(text), 21);
        EXPECT_EQ(image_->lowestLoaded(), 0u);
        EXPECT_EQ(image_->extent(), 0x12005u);
        EXPECT_EQ(image_->bytes[0x000F], 0x1F);
        EXPECT_EQ(image_->bytes[0x12004], 0x84);
        EXPECT_FALSE(isLoaded(0x2000));
    }
}

// Refused files say where: the line, counted as every kind of line end ends one, or 0 for a
// file that ended before its end-of-file record.
TEST_F(HexFileTest, ARefusalNamesTheLine) {
    const std::string good = hexData(0x0000, {1});
    const struct {
        std::string text;
        uint64_t line;
    } cases[] = {
        {"; firmware\n" + good + kHexEnd, 1},
        {good + good + "\n" + kHexEnd, 3},
        {good + hexData(0x0001, {2}, "\r\n") + "x\r\n" + kHexEnd, 3},
        {hexData(0x0000, {1}, "\r") + hexData(0x0001, {2}, "\r") + "x\r", 3},
        {hexData(0x0000, {1}, "\n\r") + "x\n\r" + kHexEnd, 2},
        {good + good, 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(loadText(c.text), IntelHexReader::kLoadRefused);
        EXPECT_EQ(reader_->refusedLine(), c.line);
    }
}

// A file of lines lines of 16-byte records (about 44 characters each), "\n" line ends.
std::string recordLines(std::size_t lines) {
    std::string text;
    for (std::size_t n = 0; n < lines; ++n) {
        text += hexData(static_cast<uint16_t>(n * 16), bytesFrom(static_cast<uint8_t>(n), 16));
    }
    return text;
}

// A download cut just before a line end: the last line is exactly the characters there, in
// files that fit the read buffer and in files that run over it.
TEST_F(HexFileTest, ACutLastLineIsOnlyTheCharactersThatAreThere) {
    const std::string small = recordLines(2);
    const std::string large = recordLines(2000);  // 88 KiB
    const struct {
        const char* name;
        std::string text;
        uint64_t line;  // refused there; 0: no end-of-file record
    } cases[] = {
        {"a whole record without its line end", small.substr(0, small.size() - 1), 0},
        {"a record cut in its data", small.substr(0, small.size() - 9), 2},
        {"over 64 KiB, a whole record without its line end", large.substr(0, large.size() - 1), 0},
        {"over 64 KiB, a record cut in its data", large.substr(0, large.size() - 9), 2000},
        {"the end-of-file record one character short", small + ":00000001F", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(loadText(c.text), IntelHexReader::kLoadRefused);
        EXPECT_EQ(reader_->refusedLine(), c.line);
    }
}

// The second load of one reader sees only its own file: not the earlier file's tail behind a
// shorter one, nor its image after a refusal.
TEST_F(HexFileTest, TwoLoadsInOneReaderShareNothing) {
    const std::string whole = recordLines(100) + kHexEnd;
    ASSERT_EQ(loadText(whole), 1600);
    // Cut just before the line end of record 50: the earlier file's tail must not follow it.
    const std::string head = recordLines(50);
    EXPECT_EQ(loadText(head.substr(0, head.size() - 1)), IntelHexReader::kLoadRefused);
    EXPECT_EQ(reader_->refusedLine(), 0u) << "no end-of-file record";
    EXPECT_EQ(image_->extent(), 0u) << "a refused file leaves nothing to write";

    EXPECT_EQ(loadText(recordLines(3) + kHexEnd), 48);
    EXPECT_EQ(image_->extent(), 48u);
}

TEST(FirmwareImage, IsEmptyBeforeAnyLoad) {
    const auto image = std::make_unique<FirmwareImage>();
    EXPECT_TRUE(
        std::all_of(image->bytes.begin(), image->bytes.end(), [](uint8_t b) { return b == 0xFF; }));
    for (uint32_t address = 0; address < FirmwareImage::Capacity; ++address) {
        ASSERT_FALSE(image->isLoaded(address)) << address;
    }
    EXPECT_EQ(image->extent(), 0u);
}

TEST_F(HexFileTest, UnopenableFileGivesMinusOneAnEmptyImageAndLeavesOutAlone) {
    ASSERT_EQ(loadText(kSixteenAt0100), 16);
    const uint8_t sentinel = 0;
    for (const std::string& path : {(dir_ / "missing.hex").string(), dir_.string()}) {
        SCOPED_TRACE(path);
        const uint8_t* out = &sentinel;
        EXPECT_EQ(reader_->load(path.c_str(), out), IntelHexReader::kLoadCannotOpen);
        EXPECT_EQ(out, &sentinel);
        EXPECT_EQ(image_->dataByteCount, 0);
        EXPECT_EQ(image_->extent(), 0u);
        EXPECT_FALSE(isLoaded(0x0100));
        EXPECT_EQ(image_->bytes[0x0100], 0xFF);
    }
}

struct LineCase {
    const char* name;
    std::string line;
    bool accepted;
    uint32_t baseBefore = 0;
    uint32_t baseAfter = 0;
    int32_t countAfter = 0;
    friend void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }
};

std::vector<LineCase> lineCases() {
    std::string badByte = hexData(0x0000, {0x12, 0x34});
    badByte[11] = 'G';
    std::string mixedChecksum = hexData(0x0000, {0x12});
    mixedChecksum[12] = ' ';
    return {
        {"Empty", "", false},
        {"NoColon", "10000000\n", false},
        {"TenCharacters", ":00000001F", false},
        {"TenCharactersAndALineEnd", ":00000001F\n", false},
        {"TenCharactersAndCrLf", ":00000001F\r\n", false},
        {"ElevenCharactersNoLineEnd", ":00000001FF", true},
        {"LengthNotHex", ":G0000001FF\n", false},
        {"LengthSecondDigitNotHex", ":0 000001FF\n", false},
        {"ShorterThanTheLengthRequires", ":0200000412\n", false},
        {"AddressNotHex", ":00Z00001FF\n", false},
        {"TypeNotHex", ":000000X1FF\n", false},
        {"DataByteNotHex", badByte, false, 0, 0, 2},
        {"DataChecksumMixed", mixedChecksum, false, 0, 0, 1},
        {"DataChecksumWrong", ":0100000012EE\n", false, 0, 0, 1},
        {"EndRecordChecksumNeverExamined", ":00000001ZZ\n", true},
        {"LinearBase", hexLinearBase(0x0003), true, 0x50000, 0x30000},
        {"SegmentBase", hexRecord(0x02, 0, {0x12, 0x34}), true, 0, 0x12340},
        {"SegmentBaseBadChecksumIgnored", ":020000021234B7\n", true, 0x50000, 0x50000},
        {"LinearWithLengthFourIgnored", hexRecord(0x04, 0, {0, 1, 0, 2}), true, 0x50000, 0x50000},
        {"StartSegmentIgnored", hexRecord(0x03, 0, {0, 0, 0x38, 0}), true},
        {"StartLinearIgnored", hexRecord(0x05, 0, {0, 0, 0x38, 0}), true},
        {"UnknownTypeIgnored", hexRecord(0x07, 0, {1}), true},
        {"CharactersAfterTheChecksumNotExamined", ":0100000012ED junk\n", true, 0, 0, 1},
        // The base in force before the record decides, for every record type.
        {"RecordEndingBelowTheTop", hexData(0xFFF0, bytesFrom(0, 15)), true, 0xF0000, 0xF0000, 15},
        {"RecordEndingAtTheTop", hexData(0xFFF0, bytesFrom(0, 16)), true, 0xF0000, 0xF0000, 16},
        {"RecordEndingPastTheTop", hexData(0xFFF1, bytesFrom(0, 16)), false, 0xF0000, 0xF0000},
        {"EmptyRecordRightAtTheTop", hexData(0x0000, {}), true, 0x100000, 0x100000},
        {"EndRecordAboveTheImage", kHexEnd, false, 0x08000000, 0x08000000},
        {"IgnoredTypeAboveTheImage", hexRecord(0x05, 0, {0, 0, 0, 0}), false, 0x100000, 0x100000},
        // 32-bit arithmetic would wrap these below the image's end.
        {"SumWrappingAt4GiB", hexData(0xFFFF, {0x12}), false, 0xFFFF0000, 0xFFFF0000},
        {"SumWrappingAt4GiBWithLongRecord", hexData(0xFFFF, bytesFrom(0, 255)), false, 0xFFFF0000,
         0xFFFF0000},
    };
}

class LineTable : public HexFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LineTable, AcceptsIgnoresOrRefuses) {
    const LineCase& c = GetParam();
    image_->reset();
    image_->baseAddress = c.baseBefore;
    EXPECT_EQ(reader_->parseLine(c.line), c.accepted);
    EXPECT_EQ(image_->baseAddress, c.baseAfter);
    EXPECT_EQ(image_->dataByteCount, c.countAfter);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineTable, ::testing::ValuesIn(lineCases()),
                         [](const auto& p) { return std::string(p.param.name); });

// Only a file of more than 2^31 data bytes gets there; the count stops instead of wrapping.
TEST_F(HexFileTest, TheDataByteCountStopsAtItsLargestValue) {
    image_->reset();
    image_->countDataBytes(0x7FFFFF00u);
    const std::string record = hexData(0x0000, bytesFrom(0, 255));
    EXPECT_TRUE(reader_->parseLine(record));
    EXPECT_EQ(image_->dataByteCount, INT32_MAX);
    for (int i = 0; i < 3; ++i) {
        image_->countDataBytes(0xFFFFFFFFu);
    }
    EXPECT_TRUE(reader_->parseLine(record));
    EXPECT_EQ(image_->dataByteCount, INT32_MAX);
}

TEST_F(HexFileTest, RefusedDataRecordLeavesOnlyTheBytesBeforeTheFaultLoaded) {
    image_->reset();
    std::string line = hexData(0x0200, {0x11, 0x22, 0x33});
    line[13] = 'x';
    EXPECT_FALSE(reader_->parseLine(line));
    EXPECT_EQ(image_->bytes[0x0200], 0x11);
    EXPECT_TRUE(isLoaded(0x0201));
    EXPECT_FALSE(isLoaded(0x0202));
    EXPECT_EQ(image_->extent(), 0x0202u);
}

}  // namespace
}  // namespace orvanta::testing
