// "Save Presets", "Save Bank A" and "Save Bank B" through their handlers on the virtual bus.
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#endif

#include <gtest/gtest.h>

#include <functional>

#include "presets/PresetFiles.h"
#include "presets/PresetProtocol.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta {
namespace {

using testing::RunningTool;

// What a save of these areas must write, from the instrument's memory.
std::vector<uint8_t> expectedFile(const sim::PresetMemory& memory, uint16_t bank, int count) {
    // The file is the message stream itself: enter, then for each index the record of area bank
    // followed by that of area bank + 2, then leave. Bank 1 gives areas 1 and 3 of index 0, then 1
    // and 3 of index 1, and so on.
    std::vector<PresetMessage> messages{PresetProtocol::setPcConnection(1)};
    for (uint16_t i = 0; i < count; ++i) {
        // bank + 2 is an int, and the braced list needs a single type, hence the cast.
        for (uint16_t area : {bank, static_cast<uint16_t>(bank + 2)}) {
            const auto* record = memory.record(area, i);
            messages.insert(messages.end(), record->begin(), record->end());
        }
    }
    messages.push_back(PresetProtocol::setPcConnection(0));
    return testing::flatten(messages);
}

TEST(Save, BrioPresetsGiveTheWholeFileWithEveryText) {
    RunningTool t(kBrio);
    const std::string path = t.file("mine.orvanta");
    testing::writeBytes(path, {1, 2, 3});  // replaced, not appended to
    namespace fs = std::filesystem;
#ifndef _WIN32
    // A replaced file keeps its mode (Windows files have none).
    const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    // Mode 0604 gives others a right that the group lacks, so the default mode of a new file would
    // hardly match it by chance.
    fs::permissions(path, mode);
#endif
    t.tool.window.answerDialog(path);

    t.tool.dispatcher.savePresets();

    EXPECT_EQ(t.statuses(),
              (std::vector<std::string>{"Select presets file to save", "Transfer in progress...",
                                        "File saved successfully"}));
    ASSERT_EQ(t.tool.window.dialogs().size(), 1u);
    EXPECT_EQ(t.tool.window.dialogs()[0].initialPath, "brioPresets.orvanta");
    const std::vector<uint8_t> file = testing::readBytes(path);
    EXPECT_EQ(file.size(), 704640u);
    EXPECT_EQ(file, expectedFile(t.instrument.presets(), 0, 256));
    EXPECT_EQ(t.progress().back(), 99);
    EXPECT_EQ(t.tool.window.progressMode(), ProgressMode::Hidden);
    // One request for each of 2 areas at 256 indexes.
    EXPECT_EQ(t.device().dumpRequestCount(), 512);
    EXPECT_FALSE(t.device().inPcConnection());
    EXPECT_FALSE(t.device().isOpen());
    // Beside it, the sidecar that says where it came from.
    EXPECT_EQ(t.folder.names(), (std::vector<std::string>{"mine.orvanta", "mine.orvanta.json"}));
#ifndef _WIN32
    EXPECT_EQ(fs::status(path).permissions(), mode);
#endif
}

TEST(Save, NimbusBanksGiveEqualSizesFromTheirOwnAreas) {
    RunningTool t(kNimbus);
    // Each dialog takes the next answer, so the order here must match the order of the two saves
    // below.
    t.tool.window.answerDialog(t.file("a.orvanta"));
    t.tool.window.answerDialog(t.file("b"));  // the dialog adds the extension
    // On a Nimbus this handler saves bank A, areas 0 and 2; bank B holds areas 1 and 3.
    t.tool.dispatcher.savePresets();
    t.tool.dispatcher.saveBankB();

    EXPECT_EQ(t.tool.window.dialogs()[0].initialPath, "nimbusPresetsBankA.orvanta");
    EXPECT_EQ(t.tool.window.dialogs()[1].initialPath, "nimbusPresetsBankB.orvanta");
    EXPECT_EQ(t.tool.window.status(), "File saved successfully");
    EXPECT_EQ(t.progress().back(), 98);
    EXPECT_EQ(testing::readBytes(t.file("a.orvanta")), expectedFile(t.instrument.presets(), 0, 64));
    EXPECT_EQ(testing::readBytes(t.file("b.orvanta")), expectedFile(t.instrument.presets(), 1, 64));
}

// inject breaks the device or leaves it alone, code is the number the status must show, and
// leaveSent says whether the leave message still arrives as the last one. It is true where only
// the file, the reads or the answers fail, since the message can then still be written.
struct SaveFailure {
    const char* what;
    std::function<void(RunningTool&)> inject;
    int code;
    bool leaveSent;
    const char* fileName = "kept.orvanta";
};

TEST(Save, EveryFailureKeepsTheEarlierFileAndClosesTheDevice) {
    const std::vector<uint8_t> earlier = {9, 8, 7, 6, 5};
    const SaveFailure cases[] = {
        {.what = "device not openable",
         .inject = [](RunningTool& t) { t.device().setOpenable(false); },
         .code = 1,
         .leaveSent = false},
        {.what = "folder missing",
         .inject = [](RunningTool&) {},
         .code = 2,
         .leaveSent = true,
         .fileName = "missing/kept.orvanta"},
        {.what = "dump request not written",
         .inject =
             [](RunningTool& t) {
                 // Writes count from 0: the bootloader check is 0, the enter message 1, and the
                 // dump requests start at 2. Write 4 is therefore the third request, area 0 of
                 // index 1. Later writes fail too, so the leave message cannot arrive.
                 t.device().failWritesFrom(RunningTool::kBootloaderCheckWrites + 3);
             },
         .code = 3,
         .leaveSent = false},
        {.what = "answer not read",
         .inject = [](RunningTool& t) { t.device().failReadsFromDump(4); },
         .code = 4,
         .leaveSent = true},
        {.what = "unplugged at a dump request",
         .inject = [](RunningTool& t) { t.device().unplugAtMessage(9); },
         .code = 4,
         .leaveSent = false},
        {.what = "instrument stops answering",
         .inject = [](RunningTool& t) { t.device().stopAnsweringFromDump(20); },
         .code = 5,
         .leaveSent = true},
        {.what = "instrument never replies",
         .inject = [](RunningTool& t) { t.device().setSilent(true); },
         .code = 5,
         .leaveSent = true},
    };
    for (const SaveFailure& c : cases) {
        SCOPED_TRACE(c.what);
        // A new tool for each case, so that neither a fault nor a write count carries over to the
        // next.
        RunningTool t(kBrio);
        const std::string path = t.file(c.fileName);
        // Code 2 is the case with the missing folder, where no earlier file can be put.
        if (c.code != 2) {
            testing::writeBytes(path, earlier);
        }
        // Only after the tool is built, because its constructor has to find and select a working
        // instrument.
        c.inject(t);
        t.tool.window.answerDialog(path);

        t.tool.dispatcher.savePresets();

        EXPECT_EQ(t.tool.window.status(),
                  "Presets transfer failed (" + std::to_string(c.code) + ")");
        EXPECT_EQ(t.tool.window.progressMode(), ProgressMode::Hidden);
        if (c.code != 2) {
            EXPECT_EQ(testing::readBytes(path), earlier);
            EXPECT_EQ(t.folder.names(), std::vector<std::string>{"kept.orvanta"});
        } else {
            // The save must not create the missing folder either.
            EXPECT_TRUE(t.folder.names().empty());
        }
        EXPECT_FALSE(t.device().isOpen());
        const auto received = t.device().received();
        // A device that never opened has received nothing, and back() on an empty list is
        // undefined.
        EXPECT_EQ(!received.empty() && received.back() == PresetProtocol::setPcConnection(0),
                  c.leaveSent);
    }
}

TEST(Save, AFailedAreaZeroDumpStillDumpsAreaTwoAndGivesItsCode) {
    RunningTool t(kBrio);
    // Dump 6 is area 0 of index 3: its answer cannot be read; the request for area 2 of index
    // 3 (write 9: the bootloader check is write 0, the enter message write 1) cannot be written.
    t.device().failReadsFromDump(6);
    t.device().failWritesFrom(RunningTool::kBootloaderCheckWrites + 8);
    t.tool.window.answerDialog(t.file("x.orvanta"));
    t.tool.dispatcher.savePresets();
    // The first failure gives the code: 4 from the unread answer, not 3 from the request that
    // could not be written after it.
    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (4)");
    // Writes 9 and 10 (the leave message) were tried.
    EXPECT_EQ(t.device().writeCount(), RunningTool::kBootloaderCheckWrites + 10);
    EXPECT_TRUE(t.folder.names().empty());
}

// A file-size limit stands in for the full disk; Windows has none.
#ifndef _WIN32
TEST(Save, AFullDiskFailsWithTwoAndStillLeavesThePcConnection) {
    RunningTool t(kNimbus);
    const std::string path = t.file("bank.orvanta");
    testing::writeBytes(path, {1, 2, 3});
    t.tool.window.answerDialog(path);

    // Files of this process cannot grow beyond 300000 bytes while the save runs.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the save can report.
    auto* previous = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, since a process without privileges could not raise the hard
    // one again. Both limit and signal are put back before the checks, so that later tests can
    // write large files.
    small.rlim_cur = 300000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    t.tool.dispatcher.saveBankB();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previous);

    EXPECT_EQ(t.tool.window.status(), "Presets transfer failed (2)");
    EXPECT_EQ(testing::readBytes(path), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(t.folder.names(), std::vector<std::string>{"bank.orvanta"});
    EXPECT_FALSE(t.device().inPcConnection());
    EXPECT_FALSE(t.device().isOpen());
}
#endif

TEST(Save, CancelledDialogEmptiesTheStatusAndTouchesNothing) {
    RunningTool t(kBrio);
    // No answer was given to the window, so the dialog comes back as cancelled.
    t.tool.dispatcher.savePresets();
    EXPECT_EQ(t.statuses(), (std::vector<std::string>{"Select presets file to save", ""}));
    EXPECT_EQ(t.device().messageCount(), 0);
    EXPECT_TRUE(t.progress().empty());
    EXPECT_TRUE(t.folder.names().empty());
}

}  // namespace
}  // namespace orvanta
