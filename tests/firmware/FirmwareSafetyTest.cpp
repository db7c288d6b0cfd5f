// "Update" never writes what the file does not hold, never into another instrument, and never
// reports a cut-short image as a success: the file is loaded whole before any bootloader is
// opened for writing, and a HalfKay bootloader counts only when nothing else can own it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/SimulatedInstrument.h"
#include "tests/firmware/FirmwareFiles.h"
#include "tests/support/ToolFixture.h"

namespace orvanta {
namespace {

using sim::InstrumentMode;
using sim::SimulatedInstrument;

std::string withLineEnds(const std::string& text, const char* lineEnd) {
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string(lineEnd) : std::string(1, c);
    }
    return out;
}

// The first keptLines lines: a download that stopped at a line boundary.
std::string cutBefore(const std::string& text, std::size_t keptLines) {
    std::size_t at = 0;
    for (std::size_t n = 0; n < keptLines; ++n) {
        at = text.find('\n', at) + 1;
    }
    return text.substr(0, at);
}

struct Bench {
    // Puts instruments on the bus in order, each flash filled with a mark of its own.
    SimulatedInstrument& add(uint32_t kind, InstrumentMode mode, std::string serial = {}) {
        instruments.push_back(std::make_unique<SimulatedInstrument>(
            tool.bus, tool.kinds.catalogue.kindAt(kind), std::move(serial)));
        SimulatedInstrument& instrument = *instruments.back();
        std::fill(instrument.flash().begin(), instrument.flash().end(),
                  static_cast<uint8_t>(0xA0 + instruments.size()));
        instrument.switchTo(mode);
        return instrument;
    }
    // Writes of every device on the bus now.
    int64_t writesNow() const {
        int64_t writes = 0;
        for (const auto& instrument : instruments) {
            if (const auto device = instrument->device()) {
                writes += device->writeCount();
            }
        }
        return writes;
    }
    // Finds and selects kind, then runs "Update" with the dialog confirming path. Notes the
    // writes on the bus once the dialog is shown (the bootloader checks are done by then).
    void update(uint32_t kind, const std::string& path) {
        tool.findAndSelect(kind);
        tool.window.onStatus([this](const std::string& text) {
            if (text == "Select firmware file") {
                writesAtDialog = writesNow();
            }
        });
        tool.window.answerDialog(path);
        tool.dispatcher.updateFirmware();
    }
    bool flashUnchanged(std::size_t n) const {
        const auto& flash = instruments[n]->flash();
        const auto mark = static_cast<uint8_t>(0xA1 + n);
        return std::all_of(flash.begin(), flash.end(), [&](uint8_t b) { return b == mark; });
    }

    testing::Tool tool;
    testing::TempDir files;
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    std::optional<int64_t> writesAtDialog;
};

struct FileRow {
    const char* name;
    uint32_t kind;
    InstrumentMode mode;
    std::string file;
    // Empty: refused, nothing written; else the bytes from address 0 the flash holds after.
    std::vector<uint8_t> written;
    const char* status;
};

std::vector<FileRow> fileRows() {
    const std::vector<uint8_t> small = testing::patternBytes(3000);
    const std::string smallText = testing::hexText({{0, small}});
    const std::vector<uint8_t> whole = testing::patternBytes(0x100000);
    const std::vector<uint8_t> pastFlash = testing::patternBytes(0x40000 + 16);
    return {
        {"only an end-of-file record",
         kBrio,
         InstrumentMode::HalfKay,
         ":00000001FF\n",
         {},
         "Invalid firmware file (3)"},
        {"cut short at a line boundary",
         kBrio,
         InstrumentMode::HalfKay,
         cutBefore(smallText, 100),
         {},
         "Invalid firmware file (3)"},
        {"lone CR line ends", kBrio, InstrumentMode::HalfKay, withLineEnds(smallText, "\r"), small,
         "Updated successfully"},
        {"data past a HalfKay kind's flash",
         kBrio,
         InstrumentMode::HalfKay,
         testing::hexText({{0, pastFlash}}),
         {},
         "Invalid firmware file (3)"},
        {"data past a KBOOT kind's flash",
         kQuill,
         InstrumentMode::Kboot,
         testing::hexText({{0, pastFlash}}),
         {},
         "Invalid firmware file (3)"},
        {"a full 1 MiB image ending at 0xFFFFF", kLoom, InstrumentMode::Kboot,
         testing::hexText({{0, whole}}), whole, "Updated successfully"},
    };
}

TEST(FirmwareSafety, TheFileIsLoadedWholeBeforeAnythingIsWritten) {
    for (const FileRow& row : fileRows()) {
        SCOPED_TRACE(row.name);
        Bench bench;
        bench.add(row.kind, row.mode);
        const DeviceKind& kind = bench.tool.kinds.catalogue.kindAt(row.kind);
        bench.update(row.kind, bench.files.write(std::string(kind.key) + "_fw.hex", row.file));

        EXPECT_EQ(bench.tool.window.status(), row.status);
        if (row.written.empty()) {
            EXPECT_TRUE(bench.flashUnchanged(0));
            ASSERT_TRUE(bench.writesAtDialog);
            EXPECT_EQ(bench.writesNow(), *bench.writesAtDialog) << "no frame after the dialog";
            EXPECT_EQ(bench.tool.window.progressMode(), ProgressMode::Hidden);
        } else {
            const auto& flash = bench.instruments[0]->flash();
            EXPECT_TRUE(std::equal(row.written.begin(), row.written.end(), flash.begin()));
        }
    }
}

// A file that changes between the check and the write still gets the writers' own codes.
TEST(FirmwareSafety, AFileThatBreaksAfterTheCheckGetsTheWritersCode) {
    for (const auto& [kind, mode, code] :
         {std::tuple{kQuill, InstrumentMode::Kboot, 21}, {kBrio, InstrumentMode::HalfKay, 111}}) {
        Bench bench;
        bench.add(kind, mode);
        const std::string path =
            bench.files.write("quill_brio.hex", testing::hexText({{0, testing::patternBytes(64)}}));
        bench.tool.findAndSelect(kind);
        bench.tool.window.onStatus([&](const std::string& text) {
            if (text == "Updating in progress...") {
                bench.files.write("quill_brio.hex", ":10000000\n:00000001FF\n");
            }
        });
        bench.tool.window.answerDialog(path);
        bench.tool.dispatcher.updateFirmware();
        EXPECT_EQ(bench.tool.window.status(), "Update failed (" + std::to_string(code) + ")");
    }
}

struct RuleRow {
    const char* name;
    std::vector<std::pair<uint32_t, InstrumentMode>> instruments;
    uint32_t selected;
    int resetAtPause;  // the instrument that is reset at this pause; 0: none
    std::size_t resetInstrument;
    const char* status;
    int pauses;
    std::optional<std::size_t> updated;  // the instrument that gets the file
};

TEST(FirmwareSafety, AHalfKayBootloaderCountsOnlyWhenNothingElseCanOwnIt) {
    using M = InstrumentMode;
    const RuleRow rows[] = {
        {"two HalfKay bootloaders",
         {{kBrio, M::HalfKay}, {kNimbus, M::HalfKay}},
         kBrio,
         0,
         0,
         "Update failed (several bootloaders attached)",
         0,
         std::nullopt},
        {"a running Nimbus, a Brio in HalfKay, then the Nimbus reset",
         {{kNimbus, M::Running}, {kBrio, M::HalfKay}},
         kNimbus,
         2,
         0,
         "Update failed (several bootloaders attached)",
         2,
         std::nullopt},
        {"a Brio already in HalfKay alone",
         {{kBrio, M::HalfKay}},
         kBrio,
         0,
         0,
         "Updated successfully",
         0,
         0},
        {"two running Brios, one reset",
         {{kBrio, M::Running}, {kBrio, M::Running}},
         kBrio,
         1,
         1,
         "Updated successfully",
         1,
         1},
        {"one running Brio reset",
         {{kBrio, M::Running}},
         kBrio,
         3,
         0,
         "Updated successfully",
         3,
         0},
    };
    const std::vector<uint8_t> image = testing::patternBytes(2000);
    for (const RuleRow& row : rows) {
        SCOPED_TRACE(row.name);
        Bench bench;
        for (const auto& [kind, mode] : row.instruments) {
            bench.add(kind, mode);
        }
        bench.tool.pause.onPause([&](int n) {
            if (n == row.resetAtPause) {
                bench.instruments[row.resetInstrument]->pressReset();
            }
        });
        bench.update(row.selected,
                     bench.files.write("brio_nimbus.hex", testing::hexText({{0, image}})));

        EXPECT_EQ(bench.tool.window.status(), row.status);
        EXPECT_EQ(bench.tool.pause.count(), row.pauses);
        for (std::size_t n = 0; n < bench.instruments.size(); ++n) {
            SCOPED_TRACE(n);
            const auto& flash = bench.instruments[n]->flash();
            if (row.updated == n) {
                EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
            } else {
                EXPECT_TRUE(bench.flashUnchanged(n));
            }
        }
        if (!row.updated) {
            EXPECT_FALSE(bench.writesAtDialog) << "no dialog, nothing written";
            EXPECT_EQ(bench.tool.window.progressMode(), ProgressMode::Hidden);
        }
    }
}

}  // namespace
}  // namespace orvanta
