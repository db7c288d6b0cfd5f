// orvanta-cli at its edges, as separate processes: a trace onto the command's own files,
// outputs that are closed, full or limited, names that are not UTF-8, refusals with --json,
// prompts without status lines, and options that name nothing. Each run ends with its exit
// status and last status, no earlier file lost and no temporary file left.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/cli/RunCli.h"
#include "tests/support/Unprivileged.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

const fs::path kSamples = ORVANTA_SAMPLES_DIR;
constexpr std::size_t kBrioFileSize = 704640;

bool holdsTemporaryFile(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".orvanta-", 0) == 0) {
            return true;
        }
    }
    return false;
}

void earlierSave(const fs::path& folder) {
    writeFile(folder / "mine.orvanta", "an earlier file");
}

// A file of the Brio's preset size whose messages need no answer: a load sends it all.
void presetFile(const fs::path& folder) {
    writeFile(folder / "mine.orvanta", std::string(kBrioFileSize, '\0'));
}

void brioFirmware(const fs::path& folder) {
    fs::copy_file(kSamples / "brio-demo.hex", folder / "brio-demo.hex");
}

void limitFileSize(rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_FSIZE, &limit);
}

// Every folder sync fails; the sanitizers' runtimes then come after the preloaded library.
void failFolderSync() {
    setenv("LD_PRELOAD", ORVANTA_FOLDER_SYNC_FAULT, 1);
    const char* asan = getenv("ASAN_OPTIONS");
    const std::string options =
        std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0";
    setenv("ASAN_OPTIONS", options.c_str(), 1);
}

struct Edge {
    const char* name;
    void (*prepare)(const fs::path& folder);
    std::vector<std::string> arguments;
    void (*beforeExec)();  // in the child, before orvanta-cli starts; null for nothing
    int exitCode;
    const char* lastStatus;  // the last line, or with --json final_status; null: not checked
    const char* saying;      // on standard error; "" for anything
    const char* keptFile;    // keeps its bytes from before the run; null for none
    const char* savedFile = nullptr;      // a whole preset file afterwards; null for none
    const char* absentFromOut = nullptr;  // not on standard output
    friend void PrintTo(const Edge& c, std::ostream* os) { *os << c.name; }
};

class CliEdge : public ::testing::TestWithParam<Edge> {};

TEST_P(CliEdge, EndsWithAClearResultAndLosesNoFile) {
    const Edge& c = GetParam();
    TempFolder folder;
    if (c.prepare != nullptr) {
        c.prepare(folder.path());
    }
    const std::vector<uint8_t> before =
        c.keptFile != nullptr ? readFile(folder / c.keptFile) : std::vector<uint8_t>();

    std::function<void()> beforeExec;
    if (c.beforeExec != nullptr) {
        beforeExec = c.beforeExec;
    }
    const CliResult result = runCli(c.arguments, folder.path(), beforeExec);

    EXPECT_EQ(result.exitCode, c.exitCode) << result.out << result.err;
    EXPECT_THAT(result.err, HasSubstr(c.saying));
    const bool json =
        std::find(c.arguments.begin(), c.arguments.end(), "--json") != c.arguments.end();
    // Where standard output reaches the test: one document, also for a refusal and for names
    // that are not UTF-8.
    if (json && c.beforeExec == nullptr) {
        ASSERT_FALSE(result.out.empty()) << result.err;
        const nlohmann::json document = nlohmann::json::parse(result.out);
        if (document.is_object()) {
            EXPECT_EQ(document.at("exit_status"), c.exitCode);
            if (c.lastStatus != nullptr) {
                EXPECT_EQ(document.at("final_status"), c.lastStatus);
            }
        }
    } else if (c.lastStatus != nullptr) {
        ASSERT_FALSE(result.outLines().empty()) << result.err;
        EXPECT_EQ(result.outLines().back(), c.lastStatus);
    }
    if (c.keptFile != nullptr) {
        EXPECT_EQ(readFile(folder / c.keptFile), before) << c.keptFile << " was changed";
    }
    if (c.savedFile != nullptr) {
        EXPECT_EQ(fs::file_size(folder / c.savedFile), kBrioFileSize);
    }
    if (c.absentFromOut != nullptr) {
        EXPECT_THAT(result.out, Not(HasSubstr(c.absentFromOut)));
    }
    EXPECT_FALSE(holdsTemporaryFile(folder.path()));
}

const std::vector<std::string> kBrio = {"--device", "brio", "--simulate", "brio"};

std::vector<std::string> with(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
    arguments.insert(arguments.end(), more.begin(), more.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliEdge,
    ::testing::Values(
        // A trace may not be any file of the command, by any name.
        Edge{"TraceOntoTheFileToLoad", presetFile,
             with({"load", "mine.orvanta", "--trace", "mine.orvanta"}, kBrio), nullptr, 2, nullptr,
             "--trace mine.orvanta: is the command's own file", "mine.orvanta"},
        Edge{"TraceOntoTheFirmware",
             brioFirmware,
             {"update", "brio-demo.hex", "--device", "brio", "--simulate", "brio:halfkay",
              "--trace", "./brio-demo.hex"},
             nullptr,
             2,
             nullptr,
             "is the command's own file",
             "brio-demo.hex"},
        Edge{"TraceOntoTheFileTheSaveCompletes", earlierSave,
             with({"save", "mine", "--trace", "mine.orvanta"}, kBrio), nullptr, 2, nullptr,
             "is the command's own file", "mine.orvanta"},
        Edge{"TraceIntoTheStateFolder",
             [](const fs::path& folder) { fs::create_directory(folder / "st"); },
             {"list", "--simulate", "brio", "--sim-state", "st", "--trace", "st/brio.flash"},
             nullptr,
             2,
             nullptr,
             "is in the --sim-state folder",
             nullptr},
        // The state folder's files are the simulation's: its lock is never read over.
        Edge{"ReadOntoTheStateLock",
             [](const fs::path& folder) { fs::create_directory(folder / "st"); },
             {"read", "st/.lock", "--device", "quill", "--simulate", "quill:kboot", "--sim-state",
              "st"},
             nullptr,
             2,
             nullptr,
             "st/.lock: is in the --sim-state folder",
             nullptr},
        Edge{"SaveIntoTheStateFolder",
             [](const fs::path& folder) { fs::create_directory(folder / "st"); },
             with({"save", "st/mine", "--sim-state", "st"}, kBrio), nullptr, 2, nullptr,
             "st/mine: is in the --sim-state folder", nullptr},
        // "-" is standard output, which then carries nothing but the flash.
        Edge{"ReadToStandardOutput",
             nullptr,
             {"read", "-", "--range", "0:32", "--device", "quill", "--simulate", "quill:kboot"},
             nullptr,
             0,
             ":00000001FF",
             "Read successfully",
             nullptr,
             nullptr,
             "Read"},
        Edge{"TraceOntoAFifo",
             [](const fs::path& folder) { ::mkfifo((folder / "fifo").c_str(), 0666); },
             {"list", "--simulate", "brio", "--trace", "fifo", "--json"},
             nullptr,
             2,
             nullptr,
             "--trace fifo: not a regular file",
             nullptr},
        Edge{"TraceCutByAFileSizeLimit", presetFile,
             with({"load", "mine.orvanta", "--trace", "trace.txt"}, kBrio),
             [] { limitFileSize(64 * 1024); }, 1, "File loaded successfully",
             "--trace trace.txt: could not be written whole", "mine.orvanta"},
        // Output that is lost never stops a transfer, and the exit status says it was lost.
        Edge{"ListOntoAFullDisk",
             nullptr,
             {"list", "--simulate", "brio", "--json"},
             [] { dup2(open("/dev/full", O_WRONLY), STDOUT_FILENO); },
             1,
             nullptr,
             "standard output could not be written whole",
             nullptr},
        Edge{"ListWithStandardOutputClosed",
             nullptr,
             {"list", "--simulate", "brio"},
             [] { close(STDOUT_FILENO); },
             1,
             nullptr,
             "output was lost",
             nullptr},
        Edge{"SaveIntoAPipeWhoseReaderQuit", nullptr, with({"save", "mine"}, kBrio),
             [] {
                 int ends[2];
                 if (pipe(ends) == 0) {
                     dup2(ends[1], STDOUT_FILENO);
                     close(ends[0]);
                 }
             },
             1, nullptr, "standard output could not be written whole", nullptr, "mine.orvanta"},
        Edge{"SaveOverAFileSizeLimit", earlierSave, with({"save", "mine"}, kBrio),
             [] { limitFileSize(100000); }, 1, "Presets transfer failed (2)", "", "mine.orvanta"},
        // Once the new file has its name, the save has succeeded, whatever the folder does.
        Edge{"SaveIntoAFolderThatCannotBeForcedToTheDisk", earlierSave,
             with({"save", "mine"}, kBrio), failFolderSync, 0, "File saved successfully",
             "its folder could not be forced to the disk", nullptr, "mine.orvanta"},
        Edge{"ReadIntoAFolderThatCannotBeForcedToTheDisk",
             nullptr,
             {"read", "out.hex", "--device", "quill", "--simulate", "quill:kboot"},
             failFolderSync,
             0,
             "Read successfully",
             "its folder could not be forced to the disk",
             nullptr},
        // JSON never aborts, and a refusal is a document too.
        Edge{"InspectANameThatIsNotUtf8",
             [](const fs::path& folder) {
                 fs::copy_file(kSamples / "brio-demo.hex", folder / "br\xe9sil-brio.hex");
             },
             {"inspect", "br\xe9sil-brio.hex", "--json"},
             nullptr,
             0,
             nullptr,
             "",
             nullptr},
        Edge{"ListASerialThatIsNotUtf8",
             nullptr,
             {"list", "--simulate", "brio@\xff\xfe", "--json"},
             nullptr,
             2,
             nullptr,
             "for Brio has a character that is not printable ASCII",
             nullptr},
        Edge{"UnknownOptionWithJson",
             nullptr,
             {"list", "--bogus", "--json"},
             nullptr,
             2,
             nullptr,
             "--bogus",
             nullptr},
        Edge{"MissingDeviceWithJson",
             nullptr,
             {"save", "mine", "--json"},
             nullptr,
             2,
             nullptr,
             "save needs --device NAME",
             nullptr},
        // The prompt reaches the user without status lines.
        Edge{"QuietUpdate",
             brioFirmware,
             {"update", "brio-demo.hex", "--device", "brio", "--simulate", "brio:halfkay", "-q"},
             nullptr,
             0,
             "Updated successfully",
             "Press reset button.",
             nullptr,
             nullptr,
             "Press reset button."},
        Edge{
            "JsonUpdate",
            brioFirmware,
            {"update", "brio-demo.hex", "--device", "brio", "--simulate", "brio:halfkay", "--json"},
            nullptr,
            0,
            "Updated successfully",
            "Press reset button.",
            nullptr},
        // Options that name nothing end as failures with a final status that says so.
        Edge{"ListASerialNotAttached",
             nullptr,
             {"list", "--simulate", "brio", "--serial", "NOPE"},
             nullptr,
             1,
             "Devices found, select one",
             "no device found with serial NOPE",
             nullptr},
        Edge{"NamedKindSwitchedOff",
             nullptr,
             {"save", "mine", "--device", "nimbus", "--simulate", "brio,nimbus:off", "-q"},
             nullptr,
             1,
             "Device not found",
             "no Nimbus found",
             nullptr},
        Edge{"SerialNotAttached", nullptr,
             with({"save", "mine", "--serial", "ZZ", "--json"}, kBrio), nullptr, 1,
             "Device not found", "no Brio with serial ZZ found", nullptr},
        Edge{"SerialWithPath",
             nullptr,
             {"list", "--simulate", "brio", "--serial", "BRIO0001", "--path", "virtual:0"},
             nullptr,
             2,
             nullptr,
             "--serial and --path",
             nullptr},
        Edge{"ListOneKind",
             nullptr,
             {"list", "--simulate", "brio,loom", "--device", "loom"},
             nullptr,
             0,
             "Loom (loom): running, serial LOOM0001, path virtual:1, port 1-2",
             "",
             nullptr,
             nullptr,
             "Brio (brio)"},
        Edge{"QuietInspect",
             brioFirmware,
             {"inspect", "brio-demo.hex", "-q"},
             nullptr,
             0,
             "fits the flash of: Brio, Nimbus, Dyad 2, Quill, Loom, Pike",
             "",
             nullptr,
             nullptr,
             "data bytes"}),
    [](const ::testing::TestParamInfo<Edge>& param) { return std::string(param.param.name); });

// Sets fs.protected_symlinks for one test, so that only the tool's own rule can refuse a
// planted link; restored afterwards.
class ProtectedSymlinksOff {
  public:
    ProtectedSymlinksOff() {
        std::ifstream in(kSetting);
        std::getline(in, before_);
        std::ofstream out(kSetting);
        set_ = static_cast<bool>(out << "0\n" << std::flush);
    }
    ~ProtectedSymlinksOff() {
        if (set_ && !before_.empty()) {
            std::ofstream(kSetting) << before_ << "\n";
        }
    }
    ProtectedSymlinksOff(const ProtectedSymlinksOff&) = delete;
    ProtectedSymlinksOff& operator=(const ProtectedSymlinksOff&) = delete;
    bool off() const {
        std::ifstream in(kSetting);
        std::string now;
        std::getline(in, now);
        return now == "0";
    }

  private:
    static constexpr const char* kSetting = "/proc/sys/fs/protected_symlinks";
    std::string before_;
    bool set_ = false;
};

// In the folder: shared/ (sticky, everyone may write) holding "theirs", a link owned by
// nobody, and "mine", this process's own, both to the folder real/; "victim" a file of
// this user's, and "linked" a link to it outside any shared folder.
struct LinkedWrite {
    const char* what;
    std::vector<std::string> arguments;
    int exitCode;
    const char* written;  // the file that appears, or null when nothing may
};

TEST(CliLinks, AreFollowedOnlyWhereTheSystemWouldWithProtectedSymlinks) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root, to give a link to another user";
    }
    const ProtectedSymlinksOff setting;
    if (!setting.off()) {
        GTEST_SKIP() << "fs.protected_symlinks cannot be turned off here, so the system "
                        "itself would refuse the links";
    }
    const LinkedWrite writes[] = {
        {"a trace through another user's link at its name",
         {"list", "--simulate", "brio", "--trace", "shared/theirs"},
         2,
         nullptr},
        {"a trace through one's own link at its name",
         {"list", "--simulate", "brio", "--trace", "linked"},
         2,
         nullptr},
        {"a trace through another user's folder link",
         {"list", "--simulate", "brio", "--trace", "shared/theirs/trace.txt"},
         2,
         nullptr},
        {"a save through another user's folder link", with({"save", "shared/theirs/saved"}, kBrio),
         1, nullptr},
        {"a trace through one's own folder link",
         {"list", "--simulate", "brio", "--trace", "shared/mine/trace.txt"},
         0,
         "real/trace.txt"},
        {"a save through one's own folder link", with({"save", "shared/mine/saved"}, kBrio), 0,
         "real/saved.orvanta"},
    };
    for (const LinkedWrite& write : writes) {
        SCOPED_TRACE(write.what);
        TempFolder folder;
        fs::create_directory(folder / "real");
        fs::create_directory(folder / "shared");
        fs::permissions(folder / "shared", fs::perms::all | fs::perms::sticky_bit);
        fs::create_directory_symlink("../real", folder / "shared/theirs");
        ASSERT_EQ(::lchown((folder / "shared/theirs").c_str(), kUnprivilegedId, kUnprivilegedId),
                  0);
        fs::create_directory_symlink("../real", folder / "shared/mine");
        writeFile(folder / "victim", "the victim's own");
        fs::create_symlink("victim", folder / "linked");

        const CliResult result = runCli(write.arguments, folder.path());

        EXPECT_EQ(result.exitCode, write.exitCode) << result.out << result.err;
        const std::vector<uint8_t> victim = readFile(folder / "victim");
        EXPECT_EQ(std::string(victim.begin(), victim.end()), "the victim's own");
        std::vector<fs::path> inReal;
        for (const auto& entry : fs::directory_iterator(folder / "real")) {
            inReal.push_back(entry.path().lexically_relative(folder.path()));
        }
        if (write.written != nullptr) {
            EXPECT_TRUE(fs::is_regular_file(folder / write.written));
        } else {
            EXPECT_TRUE(inReal.empty()) << inReal.front();
        }
    }
}

}  // namespace
}  // namespace orvanta::testing
