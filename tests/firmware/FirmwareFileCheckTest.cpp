// The file checks as values: the first check that fails, its fault, and the load made only
// once the path and the head have passed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devices/KnownKinds.h"
#include "firmware/FirmwareFileCheck.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta {
namespace {

struct VerdictCase {
    const char* name;
    std::string content;
    int failedCheck;
    FirmwareFileFault fault;
    bool loads;
};

TEST(FirmwareFileCheck, NamesTheFirstFailingCheckAndLoadsOnlyAfterTheFirstTwo) {
    const std::string good = testing::hexText({{0x100, testing::patternBytes(32)}});
    const VerdictCase cases[] = {
        {"brio_ok.hex", good, kFirmwareFilePasses, FirmwareFileFault::None, true},
        // The key is checked before the head: a file failing both fails the first.
        {"fw.hex", "not Intel HEX", kFirmwareFileLacksKey, FirmwareFileFault::None, false},
        {"brio.txt", "not Intel HEX", kFirmwareFileNotHex, FirmwareFileFault::None, false},
        {"brio_empty.hex", ":00000001FF\n", kFirmwareFileDoesNotFit, FirmwareFileFault::NoData,
         true},
        {"brio_cut.hex", good.substr(0, good.rfind(":00000001FF")), kFirmwareFileDoesNotFit,
         FirmwareFileFault::NoEndRecord, true},
        {"brio_big.hex", testing::hexText({{0x3FFF0, testing::patternBytes(32)}}),
         kFirmwareFileDoesNotFit, FirmwareFileFault::BeyondFlash, true},
    };
    testing::TempDir dir;
    KnownKinds kinds;
    kinds.catalogue.select(kBrio);
    auto image = std::make_unique<FirmwareImage>();
    IntelHexReader reader(*image);
    for (const VerdictCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(c.name, c.content);
        int loads = 0;
        const FirmwareFileVerdict verdict =
            checkFirmwareFile(path.c_str(), kinds.catalogue, reader, [&] {
                ++loads;
                const uint8_t* bytes = nullptr;
                return reader.load(path.c_str(), bytes);
            });
        EXPECT_EQ(verdict.failedCheck, c.failedCheck);
        EXPECT_EQ(verdict.fault, c.fault);
        EXPECT_EQ(loads, c.loads ? 1 : 0);
        if (!c.loads) {
            EXPECT_EQ(verdict.loadResult, 0);
        }
    }
}

}  // namespace
}  // namespace orvanta
