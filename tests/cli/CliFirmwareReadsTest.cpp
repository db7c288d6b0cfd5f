// An update reads its firmware file once: the command line's check ahead of the reset prompt
// stands for the update's own, and the bootloaders write the image it loaded. The opens are
// counted by the kernel (inotify), whoever in the tool makes them.
#include <sys/inotify.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/RunCli.h"
#include "tests/firmware/FirmwareFiles.h"

namespace orvanta::testing {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The opens of one file from now on.
class OpenCount {
  public:
    explicit OpenCount(const fs::path& file)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)),
          // Closes too: the kernel merges an event into an unread one just like it.
          watch_(inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_CLOSE_NOWRITE)) {}
    ~OpenCount() { close(fd_); }
    OpenCount(const OpenCount&) = delete;
    OpenCount& operator=(const OpenCount&) = delete;

    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    int opens() {
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                opens_ += (event->mask & IN_OPEN) != 0;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return opens_;
    }

  private:
    int fd_;
    int watch_;
    int opens_ = 0;
};

std::string fileLine(const fs::path& trace) {
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        if (line.find("  file ") != std::string::npos) {
            return line;
        }
    }
    return {};
}

TEST(CliFirmwareReads, AnUpdateOpensItsFileOnceToCheckItsStartAndOnceToLoadIt) {
    struct Case {
        const char* kind;
        const char* simulate;
    };
    for (const Case c : {Case{"loom", "loom:kboot"}, Case{"brio", "brio:halfkay"}}) {
        SCOPED_TRACE(c.kind);
        TempFolder folder;
        const std::string name = std::string(c.kind) + "-fw.hex";
        const std::string text = hexText({{0, patternBytes(4096)}});
        writeFile(folder / name, text);
        OpenCount count(folder / name);
        ASSERT_TRUE(count.watching());

        const CliResult result = runCli({"update", name, "--device", c.kind, "--simulate",
                                         c.simulate, "--trace", "trace.txt", "-q"},
                                        folder.path());

        EXPECT_EQ(result.out, "Updated successfully\n") << result.err;
        EXPECT_EQ(count.opens(), 2);
        EXPECT_THAT(fileLine(folder / "trace.txt"),
                    HasSubstr(name + ", " + std::to_string(text.size()) + " bytes, sha256 "));
    }
}

}  // namespace
}  // namespace orvanta::testing
