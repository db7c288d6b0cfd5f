// "Load Presets", "Load Bank A", "Load Bank B" and "Load Wavetables" through their handlers,
// and the round trips through save and load.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <numeric>
#include <system_error>

#include "devices/Bytes.h"
#include "devices/InterruptFlag.h"
#include "presets/PresetProtocol.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta {
namespace {

using testing::RunningTool;

// Every DataHeader's area in a file's bytes replaced by areaForBank(area, bank).
std::vector<uint8_t> forBank(std::vector<uint8_t> bytes, int32_t bank) {
    for (std::size_t at = 0; at + 64 <= bytes.size(); at += 64) {
        if (getLe16(bytes, at) == static_cast<uint16_t>(PresetCode::DataHeader)) {
            putLe16(bytes, at + 4, PresetProtocol::areaForBank(getLe16(bytes, at + 4), bank));
        }
    }
    return bytes;
}

TEST(Load, BrioSaveLoadSaveGivesTheSameFileAndSendsItUnchanged) {
    RunningTool t(kBrio);
    const std::string first = t.file("first.orvanta");
    t.tool.window.answerDialog(first);
    t.tool.dispatcher.savePresets();
    const std::vector<uint8_t> saved = testing::readBytes(first);
    const sim::PresetMemory original = t.instrument.presets();
    t.instrument.presets() = sim::PresetMemory{};
    t.device().keepReceived(false);
    t.device().keepReceived(true);

    t.tool.window.answerDialog(first);
    t.tool.dispatcher.loadPresets();

    EXPECT_EQ(t.statuses().back(), "File loaded successfully");
    EXPECT_EQ(testing::flatten(t.device().received()), saved);
    EXPECT_EQ(testing::readBytes(first), saved);
    EXPECT_EQ(t.instrument.presets(), original);
    const std::vector<int> progress = t.progress();
    std::vector<int> everyStep(101);
    std::iota(everyStep.begin(), everyStep.end(), 0);
    ASSERT_GE(progress.size(), everyStep.size());
    EXPECT_EQ(std::vector<int>(progress.end() - 101, progress.end()), everyStep);
    EXPECT_EQ(t.tool.window.progressMode(), ProgressMode::Hidden);
    EXPECT_FALSE(t.device().isOpen());

    t.tool.window.answerDialog(t.file("second.orvanta"));
    t.tool.dispatcher.savePresets();
    EXPECT_EQ(testing::readBytes(t.file("second.orvanta")), saved);
}

TEST(Load, NimbusBankFilesLandInTheBankTheyAreLoadedInto) {
    const struct {
        bool fromB;
        int32_t into;
    } cases[] = {{false, 1}, {true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fromB ? "bank B into bank A" : "bank A into bank B");
        RunningTool t(kNimbus);
        const std::string sourcePath = t.file("source.orvanta");
        t.tool.window.answerDialog(sourcePath);
        c.fromB ? t.tool.dispatcher.saveBankB() : t.tool.dispatcher.savePresets();
        const std::vector<uint8_t> saved = testing::readBytes(sourcePath);
        const sim::PresetMemory before = t.instrument.presets();
        t.device().keepReceived(false);
        t.device().keepReceived(true);

        t.tool.window.answerDialog(sourcePath);
        c.into == 1 ? t.tool.dispatcher.loadBankB() : t.tool.dispatcher.loadPresets();

        EXPECT_EQ(t.tool.window.status(),
                  c.into == 1 ? "Presets loaded successfully" : "File loaded successfully");
        EXPECT_EQ(testing::flatten(t.device().received()), forBank(saved, c.into));
        const uint16_t from = c.fromB ? 1 : 0;
        const auto into = static_cast<uint16_t>(c.into);
        for (uint16_t i = 0; i < 64; ++i) {
            for (uint16_t second : {0, 2}) {
                const auto source = static_cast<uint16_t>(from + second);
                const auto target = static_cast<uint16_t>(into + second);
                sim::PresetMemory::Record expected = *before.record(source, i);
                putLe16(expected[0], 4, target);
                ASSERT_EQ(*t.instrument.presets().record(target, i), expected);
                ASSERT_EQ(*t.instrument.presets().record(source, i), *before.record(source, i));
            }
        }

        const std::string again = t.file("again.orvanta");
        t.tool.window.answerDialog(again);
        c.into == 1 ? t.tool.dispatcher.saveBankB() : t.tool.dispatcher.savePresets();
        EXPECT_EQ(testing::readBytes(again), forBank(saved, c.into));
    }
}

TEST(Load, WavetablesAreSentUnchangedAndStored) {
    RunningTool t(kNimbus);
    const std::string path = t.file("tables.orvanta");
    const std::vector<uint8_t> file = sim::PresetMemory::wavetableFile(7);
    ASSERT_EQ(file.size(), 1024128u);
    testing::writeBytes(path, file);
    t.tool.window.answerDialog(path);

    t.tool.dispatcher.loadWavetables();

    EXPECT_EQ(t.statuses(),
              (std::vector<std::string>{"Select wavetable file to load", "Transfer in progress...",
                                        "Wavetables loaded successfully"}));
    EXPECT_EQ(t.tool.window.dialogs()[0].kind, FileDialogKind::Wavetable);
    EXPECT_EQ(testing::flatten(t.device().received()), file);
    EXPECT_EQ(t.instrument.presets().wavetables(), sim::PresetMemory::wavetableMessages(7));
    EXPECT_EQ(t.progress().back(), 100);
}

struct LoadFailure {
    const char* what;
    uint32_t kind;
    std::function<void(RunningTool&)> inject;
    std::string status;
    // Messages that reached the instrument, and virtual time waited for replies (the
    // bootloader check's answer included, where the device can be opened).
    std::size_t received;
    int64_t waitedMs;
};

TEST(Load, FailuresShowTheirCodeAndSendWhatTheRulesSay) {
    const std::size_t brioMessages = 704640 / 64;
    const std::size_t tableMessages = 1024128 / 64;
    const int64_t kCheck = RunningTool::kBootloaderCheckWaitMs;
    const LoadFailure cases[] = {
        {"device not openable", kBrio, [](RunningTool& t) { t.device().setOpenable(false); },
         "Presets transfer failed (2)", 0, 0},
        {"a write fails", kBrio,
         [](RunningTool& t) {
             t.device().failWritesFrom(t.device().writeCount() +
                                       RunningTool::kBootloaderCheckWrites + 5);
         },
         "Presets transfer failed (3)", 5, kCheck},
        {"one DataEnd refused", kBrio, [](RunningTool& t) { t.device().refuseDataEnd(3); },
         "Presets transfer failed (5)", brioMessages, kCheck},
        // 2 setPcConnection and 512 DataEnd messages each wait out their reply.
        {"never replies", kBrio, [](RunningTool& t) { t.device().setSilent(true); },
         "Presets transfer failed (5)", brioMessages, kCheck + 514 * 1000},
        {"wavetables never acknowledged", kNimbus,
         [](RunningTool& t) { t.device().setSilent(true); }, "Wavetables transfer failed (5)",
         tableMessages, kCheck + (2 + 64) * 1000},
        {"wavetables unplugged", kNimbus, [](RunningTool& t) { t.device().unplugAtMessage(100); },
         "Wavetables transfer failed (3)", 100, kCheck},
    };
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.what);
        RunningTool t(c.kind);
        const std::string path = t.file("in.orvanta");
        if (c.kind == kNimbus) {
            testing::writeBytes(path, sim::PresetMemory::wavetableFile(1));
        } else {
            t.tool.window.answerDialog(path);
            t.tool.dispatcher.savePresets();
            t.device().keepReceived(false);
            t.device().keepReceived(true);
        }
        const std::vector<uint8_t> file = testing::readBytes(path);
        c.inject(t);
        const int64_t elapsedBefore = t.tool.bus.virtualElapsedMs();
        t.tool.window.answerDialog(path);

        c.kind == kNimbus ? t.tool.dispatcher.loadWavetables() : t.tool.dispatcher.loadPresets();

        EXPECT_EQ(t.tool.window.status(), c.status);
        EXPECT_EQ(t.tool.window.progressMode(), ProgressMode::Hidden);
        EXPECT_EQ(t.device().received().size(), c.received);
        EXPECT_EQ(t.tool.bus.virtualElapsedMs() - elapsedBefore, c.waitedMs);
        EXPECT_FALSE(t.device().isOpen());
        EXPECT_EQ(testing::readBytes(path), file);
    }
}

TEST(Load, RefusedFilesSendNothing) {
    const struct {
        uint32_t kind;
        long size;
        std::function<void(RequestDispatcher&)> load;
        const char* status;
    } cases[] = {
        {kBrio, 704641, [](RequestDispatcher& d) { d.loadPresets(); }, "Wrong presets file"},
        {kBrio, 1220736, [](RequestDispatcher& d) { d.loadPresets(); }, "Wrong presets file"},
        {kNimbus, 704640, [](RequestDispatcher& d) { d.loadPresets(); }, "Wrong presets file"},
        {kNimbus, 704640, [](RequestDispatcher& d) { d.loadBankB(); }, "Wrong presets file"},
        {kNimbus, 1220736, [](RequestDispatcher& d) { d.loadWavetables(); },
         "Wrong wavetables file"},
    };
    for (const auto& c : cases) {
        RunningTool t(c.kind);
        const std::string path = t.file("wrong.orvanta");
        testing::writeSized(path, c.size);
        t.tool.window.answerDialog(path);
        c.load(t.tool.dispatcher);
        EXPECT_EQ(t.tool.window.status(), c.status) << c.size;
        EXPECT_EQ(t.device().messageCount(), 0);
        EXPECT_TRUE(t.progress().empty());
    }
}

// The command line's Ctrl+C or kill: the load stops before the next message, and since the
// file's own leave message will not come, the instrument is told to leave the connection.
TEST(Load, AnInterruptionStopsBeforeTheNextMessageAndLeavesThePcConnection) {
    RunningTool t(kBrio);
    const std::string path = t.file("saved.orvanta");
    t.tool.window.answerDialog(path);
    t.tool.dispatcher.savePresets();
    ASSERT_EQ(t.tool.window.status(), "File saved successfully");
    InterruptFlag flag{false};
    t.tool.services->watchInterrupts(flag);
    t.tool.window.onProgress([&](int position) {
        if (position > 50) {
            flag = true;
        }
    });
    const int64_t before = t.device().messageCount();

    t.tool.window.answerDialog(path);
    t.tool.dispatcher.loadPresets();

    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (6)");
    const int64_t sent = t.device().messageCount() - before;
    EXPECT_GT(sent, 704640 / 64 / 2);
    EXPECT_LT(sent, 704640 / 64) << "the rest of the file is not sent";
    EXPECT_EQ(t.device().received().back(), PresetProtocol::setPcConnection(0));
    EXPECT_FALSE(t.device().isOpen());
}

// A file cut short while it is sent: as after an interruption, the instrument is told to
// leave the connection, since the file's own leave message will not come.
TEST(Load, AFileThatShrinksWhileSentLeavesThePcConnection) {
    RunningTool t(kBrio);
    const std::string path = t.file("saved.orvanta");
    t.tool.window.answerDialog(path);
    t.tool.dispatcher.savePresets();
    ASSERT_EQ(t.tool.window.status(), "File saved successfully");
    bool cut = false;
    t.tool.window.onProgress([&](int position) {
        if (position > 50 && !cut) {
            std::error_code error;
            std::filesystem::resize_file(path, 4096, error);
            cut = !error;
        }
    });

    t.tool.window.answerDialog(path);
    t.tool.dispatcher.loadPresets();

    if (!cut) {
        GTEST_SKIP() << "this system does not let a file that is open be cut";
    }
    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (1)");
    EXPECT_EQ(t.device().received().back(), PresetProtocol::setPcConnection(0));
    EXPECT_FALSE(t.device().inPcConnection());
    EXPECT_FALSE(t.device().isOpen());
}

TEST(Load, AFileThatCannotBeOpenedIsCodeOne) {
    RunningTool t(kBrio);
    EXPECT_EQ(t.tool.services->presetTransfer.sendFile(t.file("none.orvanta").c_str(), -1), 1);
    EXPECT_EQ(t.device().writeCount(), 0);
}

TEST(Load, DialogsShareOnePathBuffer) {
    RunningTool t(kNimbus);
    const std::string chosen = t.file("chosen.orvanta");
    testing::writeSized(chosen, 3);
    t.tool.window.answerDialog(chosen);
    t.tool.dispatcher.loadBankB();       // chosen, refused by size
    t.tool.dispatcher.loadWavetables();  // opens on it; cancelled
    t.tool.dispatcher.saveBankB();       // proposes its default name; cancelled
    t.tool.dispatcher.loadPresets();     // opens on that proposal; cancelled
    t.tool.dispatcher.savePresets();     // proposes bank A's default name; cancelled

    std::vector<std::string> initial;
    for (const auto& call : t.tool.window.dialogs()) {
        initial.push_back(call.initialPath);
    }
    EXPECT_EQ(initial, (std::vector<std::string>{"", chosen, "nimbusPresetsBankB.orvanta",
                                                 "nimbusPresetsBankB.orvanta",
                                                 "nimbusPresetsBankA.orvanta"}));
    EXPECT_EQ(t.tool.window.status(), "");
}

TEST(Operations, BankOperationsDoNothingOnAKindWithoutBanks) {
    RunningTool t(kBrio);
    t.tool.dispatcher.saveBankB();
    t.tool.dispatcher.loadBankB();
    t.tool.dispatcher.loadWavetables();
    EXPECT_TRUE(t.statuses().empty());
    EXPECT_TRUE(t.tool.window.dialogs().empty());
    EXPECT_EQ(t.device().messageCount(), 0);
}

TEST(Operations, AKindWithoutPresetsSavesNothingAndLoadsNothing) {
    RunningTool t(kQuill);
    const std::string path = t.file("q.orvanta");
    testing::writeSized(path, 704640);
    t.tool.window.answerDialog(t.file("new.orvanta"));
    t.tool.window.answerDialog(path);
    t.tool.dispatcher.savePresets();
    t.tool.dispatcher.loadPresets();
    EXPECT_EQ(t.statuses(),
              (std::vector<std::string>{"Select presets file to save", "Transfer in progress...",
                                        "Presets transfer failed (99)",
                                        "Select presets file to load", "Wrong presets file"}));
    EXPECT_EQ(t.tool.window.dialogs()[0].initialPath, "");
    EXPECT_EQ(t.device().messageCount(), 0);
    EXPECT_EQ(t.folder.names(), std::vector<std::string>{"q.orvanta"});
}

TEST(Operations, ARunningBootloaderIsRefusedBeforeAnythingElse) {
    const struct {
        uint32_t kind;
        void (RequestDispatcher::*handler)();
    } cases[] = {
        {kBrio, &RequestDispatcher::savePresets},      {kBrio, &RequestDispatcher::saveBankB},
        {kBrio, &RequestDispatcher::loadPresets},      {kBrio, &RequestDispatcher::loadWavetables},
        {kNimbus, &RequestDispatcher::saveBankB},      {kNimbus, &RequestDispatcher::loadBankB},
        {kNimbus, &RequestDispatcher::loadWavetables},
    };
    for (const auto& c : cases) {
        RunningTool t(c.kind);
        t.instrument.switchTo(sim::InstrumentMode::HalfKay);
        if (!t.tool.services->flashDriver.detectBootloader()) {
            GTEST_SKIP() << "bootloader detection is not available in this build";
        }
        t.tool.window.answerDialog(t.file("never.orvanta"));
        (t.tool.dispatcher.*c.handler)();
        EXPECT_EQ(t.statuses(), std::vector<std::string>{"Restart device"});
        EXPECT_TRUE(t.tool.window.dialogs().empty());
        EXPECT_TRUE(t.progress().empty());
    }
}

}  // namespace
}  // namespace orvanta
