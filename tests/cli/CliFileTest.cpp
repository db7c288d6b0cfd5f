// orvanta-cli with the files a user names: the file the system resolves, never a hang on a
// FIFO, outputs replaced only when whole, signals that end a save or an update cleanly, and
// state folders that are refused clearly or shared by runs in turn.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "tests/cli/InProcessRun.h"
#include "tests/cli/RunCli.h"
#include "tests/support/CountingPause.h"
#include "tests/support/Unprivileged.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const fs::path kSamples = ORVANTA_SAMPLES_DIR;
const std::string kEarlier = "an earlier file";

bool isTemporaryName(const std::string& name) {
    return name.rfind(".orvanta-", 0) == 0 && name.size() > 4 &&
           name.compare(name.size() - 4, 4, ".tmp") == 0;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool holdsTemporaryFile(const fs::path& folder) {
    const auto names = namesIn(folder);
    return std::any_of(names.begin(), names.end(), isTemporaryName);
}

// Waits, a bounded number of short sleeps, until a save has made its temporary file.
bool waitForTemporaryFile(const fs::path& folder) {
    for (int i = 0; i < 2000; ++i) {
        if (holdsTemporaryFile(folder)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// A Brio whose preset memory is empty: every dump waits the full 1000 ms for an answer that
// never comes, so a save stays busy long enough to be interrupted or killed.
void emptyPresetMemory(const fs::path& stateFolder) {
    fs::create_directories(stateFolder);
    writeFile(stateFolder / "brio.presets", std::string("ORVPMEM1") + std::string(8, '\0'));
}

struct LinkedPath {
    std::vector<std::string> arguments;
    const char* lastStatus;
    friend void PrintTo(const LinkedPath& c, std::ostream* os) { *os << c.arguments.front(); }
};

class CliLinkedFolder : public ::testing::TestWithParam<LinkedPath> {};

// "linked/.." is the parent of the link's target, as the system resolves it, not the folder
// that holds the link.
TEST_P(CliLinkedFolder, DotDotAfterALinkNamesTheParentOfItsTarget) {
    TempFolder folder;
    fs::create_directories(folder / "real" / "sub");
    fs::create_directory_symlink("real/sub", folder / "linked");
    writeFile(folder / "real" / "in.orvanta", std::string(704640, '\0'));
    fs::copy_file(kSamples / "brio-demo.hex", folder / "real" / "brio-fw.hex");

    const CliResult result = runCli(GetParam().arguments, folder.path());

    EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
    EXPECT_EQ(result.outLines().back(), GetParam().lastStatus);
    EXPECT_FALSE(fs::exists(folder / "out.orvanta"));
    if (GetParam().arguments.front() == "save") {
        EXPECT_EQ(fs::file_size(folder / "real" / "out.orvanta"), 704640u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CliLinkedFolder,
    ::testing::Values(
        LinkedPath{{"save", "linked/../out.orvanta", "--device", "brio", "--simulate", "brio"},
                   "File saved successfully"},
        LinkedPath{{"load", "linked/../in.orvanta", "--device", "brio", "--simulate", "brio"},
                   "File loaded successfully"},
        LinkedPath{
            {"update", "linked/../brio-fw.hex", "--device", "brio", "--simulate", "brio:halfkay"},
            "Updated successfully"}));

TEST(CliFifo, AFifoSwappedInDuringTheBootloaderWaitIsRefusedNotWaitedFor) {
    TempFolder folder;
    fs::copy_file(kSamples / "brio-demo.hex", folder / "brio-fw.hex");
    CliProcess cli({"update", "brio-fw.hex", "--device", "brio", "--simulate", "brio"},
                   folder.path());
    ASSERT_TRUE(cli.waitForLine("Press reset button."));
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    fs::rename(folder / "fifo", folder / "brio-fw.hex");

    const CliResult result = cli.finish();

    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.outLines().back(), "Invalid firmware file (2)");
}

TEST(CliInspect, BinOntoAFullFileSizeLimitKeepsTheEarlierFile) {
    TempFolder folder;
    writeFile(folder / "out.bin", kEarlier);
    const CliResult result = runCli(
        {"inspect", (kSamples / "brio-demo.hex").string(), "--bin", "out.bin"}, folder.path(), [] {
            // Files of the child cannot grow beyond 10000 bytes; the write then fails.
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{10000, 10000};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_THAT(result.err, HasSubstr("out.bin: cannot be written"));
    EXPECT_EQ(readFile(folder / "out.bin"), std::vector<uint8_t>(kEarlier.begin(), kEarlier.end()));
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"out.bin"});
}

TEST(CliInterrupt, SigintDuringAnUpdateEndsAfterTheBlockInFlightAndCanBeRunAgain) {
    TempFolder folder;
    const std::vector<std::string> update = {"update",      (kSamples / "brio-demo.hex").string(),
                                             "--device",    "brio",
                                             "--simulate",  "brio:halfkay",
                                             "--sim-state", "st"};
    CliProcess cli(update, folder.path());
    // The simulated bootloader takes 1500 ms over its first block, as it erases first.
    ASSERT_TRUE(cli.waitForLine("Updating in progress..."));
    cli.sendSignal(SIGINT);
    // Pressed again while that block is still in flight, as a user may: ThreadSanitizer's
    // runtime can drop a signal that arrives between two of its intercepted calls, and a
    // second interruption means the same as one.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cli.sendSignal(SIGINT);
    const CliResult interrupted = cli.finish();

    EXPECT_EQ(interrupted.exitCode, 1) << interrupted.out << interrupted.err;
    EXPECT_EQ(interrupted.outLines().back(), "Update interrupted");
    EXPECT_THAT(interrupted.err, HasSubstr("left in its bootloader"));
    EXPECT_THAT(interrupted.err, HasSubstr("can simply be run again"));
    const std::vector<uint8_t> flash = readFile(folder / "st" / "brio.flash");
    ASSERT_EQ(flash.size(), 262144u);
    EXPECT_TRUE(std::all_of(flash.begin() + 1024, flash.end(), [](uint8_t b) { return b == 0xFF; }))
        << "nothing after the block in flight";

    const CliResult again = runCli(update, folder.path());
    EXPECT_EQ(again.exitCode, 0) << again.out << again.err;
    EXPECT_EQ(again.outLines().back(), "Updated successfully");
}

class CliSaveSignal : public ::testing::TestWithParam<int> {};

TEST_P(CliSaveSignal, EndsTheSaveCleanlyWithCode6) {
    TempFolder folder;
    emptyPresetMemory(folder / "st");
    writeFile(folder / "out.orvanta", kEarlier);
    CliProcess cli(
        {"save", "out.orvanta", "--device", "brio", "--simulate", "brio", "--sim-state", "st"},
        folder.path());
    ASSERT_TRUE(waitForTemporaryFile(folder.path()));
    cli.sendSignal(GetParam());
    const CliResult result = cli.finish();

    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_EQ(result.outLines().back(), "Presets transfer failed (6)");
    EXPECT_EQ(readFile(folder / "out.orvanta"),
              std::vector<uint8_t>(kEarlier.begin(), kEarlier.end()));
    EXPECT_FALSE(holdsTemporaryFile(folder.path()));
}

// A closed terminal and Ctrl+\ too: each is an interruption, not the end of the process.
INSTANTIATE_TEST_SUITE_P(Signals, CliSaveSignal,
                         ::testing::Values(SIGINT, SIGTERM, SIGHUP, SIGQUIT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string("SIG") + sigabbrev_np(param.param);
                         });

// A running Loom costs list one unanswered bootloader query of 100 ms, in which the signal
// comes: the listing ends with what it found instead of with the process.
TEST(CliListSignal, EndsTheListingWithWhatItFound) {
    TempFolder folder;
    CliProcess cli({"list", "--simulate", "loom"}, folder.path());
    ASSERT_TRUE(cli.waitForLine("Devices found, select one"));
    cli.sendSignal(SIGHUP);
    const CliResult result = cli.finish();

    EXPECT_EQ(result.exitCode, 1) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr("list interrupted"));
}

TEST(CliKill, KeepsTheEarlierFileAndItsLeftoverDoesNotStopTheNextSave) {
    TempFolder folder;
    emptyPresetMemory(folder / "st");
    writeFile(folder / "out.orvanta", kEarlier);
    {
        CliProcess cli(
            {"save", "out.orvanta", "--device", "brio", "--simulate", "brio", "--sim-state", "st"},
            folder.path());
        ASSERT_TRUE(waitForTemporaryFile(folder.path()));
        cli.sendSignal(SIGKILL);
        EXPECT_EQ(cli.finish().exitCode, -1);
    }
    EXPECT_EQ(readFile(folder / "out.orvanta"),
              std::vector<uint8_t>(kEarlier.begin(), kEarlier.end()));
    ASSERT_TRUE(holdsTemporaryFile(folder.path())) << "nothing can remove it after SIGKILL";

    fs::remove(folder / "st" / "brio.presets");
    const CliResult next = runCli(
        {"save", "out.orvanta", "--device", "brio", "--simulate", "brio", "--sim-state", "st"},
        folder.path());
    EXPECT_EQ(next.exitCode, 0) << next.out << next.err;
    EXPECT_EQ(fs::file_size(folder / "out.orvanta"), 704640u);
}

struct BadState {
    const char* what;
    std::string folder;  // as given to --sim-state
    void (*prepare)(const fs::path& root);
    const char* saying;
    bool unprivileged = false;
    friend void PrintTo(const BadState& c, std::ostream* os) { *os << c.what; }
};

class CliBadState : public ::testing::TestWithParam<BadState> {};

TEST_P(CliBadState, IsRefusedWithOneLineAndExit2) {
    const BadState& c = GetParam();
    TempFolder folder;
    c.prepare(folder.path());
    std::function<void()> asUser;
    // That user runs a copy it can reach; the run starts in the folder before it changes user.
    std::optional<SharedFolder> shared;
    fs::path program = cliProgram();
    if (c.unprivileged && ::geteuid() == 0) {
        shared.emplace();
        if (const auto why = shared->unreachable()) {
            GTEST_SKIP() << "another user cannot run the program: " << *why;
        }
        program = shared->copyIn(program);
        fs::permissions(folder.path(), fs::perms::all);
        asUser = [] {
            if (!becomeUnprivileged()) {
                _exit(126);
            }
        };
    }

    const CliResult result = runProgram(
        program, {"list", "--simulate", "brio", "--sim-state", c.folder}, folder.path(), asUser);

    EXPECT_EQ(result.exitCode, 2) << result.out << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr(c.saying));
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliBadState,
    ::testing::Values(BadState{"FileInTheWay", "st/inner",
                               [](const fs::path& root) { writeFile(root / "st", "x"); },
                               "st/inner: cannot be created"},
                      BadState{"NameTooLong", "st/" + std::string(300, 'x'), [](const fs::path&) {},
                               "cannot be created (File name too long)"},
                      BadState{"Unreadable", "st",
                               [](const fs::path& root) {
                                   fs::create_directory(root / "st");
                                   fs::permissions(root / "st", fs::perms::none);
                               },
                               "st: cannot be used (Permission denied", true},
                      BadState{"FolderAsFlashFile", "st",
                               [](const fs::path& root) {
                                   fs::create_directories(root / "st" / "brio.flash");
                               },
                               "brio.flash: cannot be read (Is a directory)"},
                      BadState{"FifoAsPresetFile", "st",
                               [](const fs::path& root) {
                                   fs::create_directory(root / "st");
                                   ::mkfifo((root / "st" / "brio.presets").c_str(), 0644);
                               },
                               "brio.presets: cannot be read (not a regular file)"}),
    [](const ::testing::TestParamInfo<BadState>& param) { return param.param.what; });

// orvanta-cli's run in a child process of its own, in folder, on the simulated clock: another
// program on the same state folder, its time-outs and pauses skipped.
class ForkedRun {
  public:
    ForkedRun(const std::vector<std::string>& arguments, const fs::path& folder) {
        int out[2];
        int err[2];
        if (::pipe(out) != 0 || ::pipe(err) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        child_ = ::fork();
        if (child_ == 0) {
            std::ostringstream outText;
            std::ostringstream errText;
            CountingPause pause;
            const int status = ::chdir(folder.c_str()) == 0
                                   ? runInThisProcess(arguments, outText, errText, pause)
                                   : kChildFailed;
            writeAll(out[1], outText.str());
            writeAll(err[1], errText.str());
            ::_exit(status);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }
    ~ForkedRun() {
        ::close(out_);
        ::close(err_);
    }
    ForkedRun(const ForkedRun&) = delete;
    ForkedRun& operator=(const ForkedRun&) = delete;

    CliResult finish() {
        CliResult result;
        result.out = readAll(out_);
        result.err = readAll(err_);
        int status = 0;
        if (child_ > 0 && ::waitpid(child_, &status, 0) == child_ && WIFEXITED(status)) {
            result.exitCode = WEXITSTATUS(status);
        }
        return result;
    }

  private:
    static constexpr int kChildFailed = 125;

    static void writeAll(int fd, const std::string& text) {
        for (std::size_t done = 0; done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n <= 0) {
                return;
            }
            done += static_cast<std::size_t>(n);
        }
    }
    static std::string readAll(int fd) {
        std::string text;
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

    pid_t child_ = -1;
    int out_ = -1;
    int err_ = -1;
};

// Two runs at once, each updating another instrument of the same folder: each claims only its
// own, reads and writes only that one's files, so both updates are kept; a run that wrote back
// every instrument would put back the flash it loaded before the other's update.
TEST(CliState, RunsOnOneFolderAtOnceTakeTurns) {
    TempFolder folder;
    // The two KBOOT kinds of the smallest flash, four bytes each: the turns are what the test
    // is about, not the writing.
    const std::string bench = "dyad 2:kboot,quill:kboot";
    const std::vector<std::string> kinds = {"dyad2", "quill"};
    const std::vector<std::string> flashFiles = {"dyad-2.flash", "quill.flash"};
    std::vector<std::vector<std::string>> runs;
    for (const std::string& kind : kinds) {
        const fs::path firmware = folder / (kind + "-fw.hex");
        writeFile(firmware, ":0400000001020304F2\n:00000001FF\n");
        runs.push_back({"update", firmware.string(), "--device", kind, "--simulate", bench,
                        "--sim-state", "st"});
    }
    // Each update alone: the flash it leaves.
    std::vector<std::vector<uint8_t>> updated;
    for (std::size_t n = 0; n < runs.size(); ++n) {
        const fs::path alone = folder / ("alone-" + kinds[n]);
        fs::create_directory(alone);
        ASSERT_EQ(ForkedRun(runs[n], alone).finish().exitCode, 0);
        updated.push_back(readFile(alone / "st" / flashFiles[n]));
    }
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        const fs::path shared = folder / ("round-" + std::to_string(round));
        fs::create_directory(shared);
        auto first = std::make_unique<ForkedRun>(runs[0], shared);
        auto second = std::make_unique<ForkedRun>(runs[1], shared);
        for (ForkedRun* run : {first.get(), second.get()}) {
            const CliResult result = run->finish();
            ASSERT_EQ(result.exitCode, 0) << result.err;
            // At most the note that it waits for the other run.
            EXPECT_THAT(result.err, ::testing::AnyOf("", HasSubstr("waiting for another run")));
        }
        // Beside the state, each run's claim on its instrument, by serial number and by port.
        EXPECT_EQ(namesIn(shared / "st"),
                  (std::vector<std::string>{
                      ".lock", flashFiles[0], "orvanta-tool.dyad-2-serial-DYAD20001.lock",
                      "orvanta-tool.port-1-1.lock", "orvanta-tool.port-1-2.lock",
                      "orvanta-tool.quill-serial-QUILL0001.lock", flashFiles[1]}));
        for (std::size_t n = 0; n < runs.size(); ++n) {
            EXPECT_TRUE(readFile(shared / "st" / flashFiles[n]) == updated[n]) << kinds[n];
        }
    }
}

}  // namespace
}  // namespace orvanta::testing
