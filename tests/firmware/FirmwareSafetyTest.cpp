// "Update" never writes what the file does not hold, never into another instrument, and never
// reports a cut-short image as a success: the file is loaded whole before any bootloader is
// opened for writing, a HalfKay bootloader counts only when nothing else can own it, and the
// bootloader and image that were checked are the ones written.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/DeviceLink.h"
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
         "Updated successfully",
         2,
         0},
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

// When, during an update, something happens at the bench.
enum class When {
    Pause,    // at pause number atPause of the bootloader wait
    Dialog,   // while the open dialog is up
    Writing,  // once "Updating in progress..." shows, after the file checks
};

enum class Act {
    Leave,        // the instrument leaves the bus for its reset: the gap begins
    Appear,       // its bootloader appears: the gap ends
    Reset,        // both at once
    Off,          // unplugged
    ReplaceFile,  // the firmware file is replaced by a broken one
};

struct BenchEvent {
    When when;
    int atPause;
    std::size_t instrument;
    Act act;
};

struct Instrument {
    uint32_t kind;
    InstrumentMode mode;
    std::string serial;
};

struct WriteRow {
    const char* name;
    std::vector<Instrument> instruments;
    uint32_t selected;
    std::string chosenSerial;  // as --serial chooses one of several of the kind; empty: none
    std::vector<BenchEvent> events;
    const char* status;
    std::optional<std::size_t> written;  // the instrument whose flash gets the image
};

std::vector<WriteRow> writeRows() {
    using M = InstrumentMode;
    const When P = When::Pause;
    return {
        {"a Brio in KBOOT, a Nimbus in HalfKay: the Brio",
         {{kBrio, M::Kboot, {}}, {kNimbus, M::HalfKay, {}}},
         kBrio,
         {},
         {},
         "Updated successfully",
         0},
        {"Brio A1 in KBOOT chosen, Brio B2 in HalfKay",
         {{kBrio, M::Kboot, "A1"}, {kBrio, M::HalfKay, "B2"}},
         kBrio,
         "A1",
         {},
         "Updated successfully",
         0},
        {"a running Nimbus, a Brio in HalfKay; checks before, in and after the reset gap",
         {{kNimbus, M::Running, {}}, {kBrio, M::HalfKay, {}}},
         kNimbus,
         {},
         {{P, 1, 0, Act::Leave}, {P, 3, 0, Act::Appear}},
         "Updated successfully",
         0},
        {"in the Nimbus's gap another running Brio enters HalfKay on its own port",
         {{kNimbus, M::Running, {}}, {kBrio, M::Running, {}}},
         kNimbus,
         {},
         {{P, 1, 0, Act::Leave}, {P, 1, 1, Act::Reset}, {P, 2, 0, Act::Appear}},
         "Updated successfully",
         0},
        {"two running Brios both reset: two new HalfKay bootloaders",
         {{kBrio, M::Running, {}}, {kBrio, M::Running, {}}},
         kBrio,
         {},
         {{P, 1, 0, Act::Reset}, {P, 1, 1, Act::Reset}},
         "Update failed (several bootloaders attached)",
         std::nullopt},
        {"a gap longer than the wait",
         {{kNimbus, M::Running, {}}, {kBrio, M::HalfKay, {}}},
         kNimbus,
         {},
         {{P, 1, 0, Act::Leave}},
         "Update failed (timeout exceeded)",
         std::nullopt},
        {"dialog open: the Brio found is unplugged and a Nimbus enters HalfKay",
         {{kBrio, M::HalfKay, {}}, {kNimbus, M::Running, {}}},
         kBrio,
         {},
         {{When::Dialog, 0, 0, Act::Off}, {When::Dialog, 0, 1, Act::Reset}},
         "Update failed (bootloader changed)",
         std::nullopt},
        {"dialog open: a second HalfKay bootloader appears beside the one found",
         {{kNimbus, M::Running, {}}, {kBrio, M::Running, {}}},
         kNimbus,
         {},
         {{P, 1, 0, Act::Reset}, {When::Dialog, 0, 1, Act::Reset}},
         "Update failed (bootloader changed)",
         std::nullopt},
        {"dialog open: the KBOOT bootloader found is unplugged",
         {{kLoom, M::Kboot, {}}},
         kLoom,
         {},
         {{When::Dialog, 0, 0, Act::Off}},
         "Update failed (bootloader changed)",
         std::nullopt},
        {"the file replaced after the check, KBOOT",
         {{kQuill, M::Kboot, {}}},
         kQuill,
         {},
         {{When::Writing, 0, 0, Act::ReplaceFile}},
         "Updated successfully",
         0},
        {"the file replaced after the check, HalfKay",
         {{kBrio, M::HalfKay, {}}},
         kBrio,
         {},
         {{When::Writing, 0, 0, Act::ReplaceFile}},
         "Updated successfully",
         0},
    };
}

void apply(Bench& bench, const BenchEvent& event, const std::string& path) {
    SimulatedInstrument& instrument = *bench.instruments[event.instrument];
    switch (event.act) {
        case Act::Leave:
            instrument.leaveForReset();
            break;
        case Act::Appear:
            instrument.finishReset();
            break;
        case Act::Reset:
            instrument.pressReset();
            break;
        case Act::Off:
            instrument.switchTo(InstrumentMode::Off);
            break;
        case Act::ReplaceFile:
            bench.files.write(std::filesystem::path(path).filename().string(),
                              ":10000000\n:00000001FF\n");
            break;
    }
}

TEST(FirmwareSafety, TheInstrumentFoundIsTheInstrumentWrittenWithTheImageChecked) {
    const std::vector<uint8_t> image = testing::patternBytes(3000);
    for (const WriteRow& row : writeRows()) {
        SCOPED_TRACE(row.name);
        Bench bench;
        for (const Instrument& instrument : row.instruments) {
            bench.add(instrument.kind, instrument.mode, instrument.serial);
        }
        const DeviceKind& kind = bench.tool.kinds.catalogue.kindAt(row.selected);
        const DeviceChoice choice{kind.usbVendorId(), kind.usbProductId(), row.chosenSerial, {}};
        if (!row.chosenSerial.empty()) {
            bench.tool.services->link.choose(&choice);
        }
        const std::string path =
            bench.files.write(std::string(kind.key) + "_fw.hex", testing::hexText({{0, image}}));
        bench.tool.pause.onPause([&](int n) {
            for (const BenchEvent& event : row.events) {
                if (event.when == When::Pause && event.atPause == n) {
                    apply(bench, event, path);
                }
            }
        });
        bench.tool.findAndSelect(row.selected);
        bench.tool.window.onStatus([&](const std::string& text) {
            const When now = text == "Select firmware file"      ? When::Dialog
                             : text == "Updating in progress..." ? When::Writing
                                                                 : When::Pause;
            for (const BenchEvent& event : row.events) {
                if (event.when == now && now != When::Pause) {
                    apply(bench, event, path);
                }
            }
        });
        bench.tool.window.answerDialog(path);
        bench.tool.dispatcher.updateFirmware();

        EXPECT_EQ(bench.tool.window.status(), row.status);
        for (std::size_t n = 0; n < bench.instruments.size(); ++n) {
            SCOPED_TRACE(n);
            const auto& flash = bench.instruments[n]->flash();
            if (row.written == n) {
                EXPECT_TRUE(std::equal(image.begin(), image.end(), flash.begin()));
            } else {
                EXPECT_TRUE(bench.flashUnchanged(n)) << "untouched, byte for byte";
            }
        }
        if (!row.written) {
            EXPECT_EQ(bench.tool.window.progressMode(), ProgressMode::Hidden);
        }
    }
}

}  // namespace
}  // namespace orvanta
