// The file calls every file of the tool goes through: never waiting on what is not a regular
// file, never following a link where a new file is made.
#include "files/FileSystem.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "tests/presets/PresetTestKit.h"

namespace orvanta::files {
namespace {

namespace fs = std::filesystem;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(OpenRegularFile, OpensOnlyRegularFilesAndNeverWaits) {
    testing::ScratchFolder folder;
    std::ofstream(folder.path("file")) << "text";
    fs::create_directory(folder.path("folder"));
    // Opened plainly, a FIFO without a writer would keep the open waiting for ever.
    ASSERT_EQ(::mkfifo(folder.path("fifo").c_str(), 0644), 0);
    struct Case {
        const char* name;
        int error;  // 0: opened
    };
    for (const Case c :
         {Case{"file", 0}, Case{"missing", ENOENT}, Case{"folder", EISDIR}, Case{"fifo", EINVAL}}) {
        SCOPED_TRACE(c.name);
        errno = 0;
        std::FILE* file = openRegularFile(folder.path(c.name).c_str());
        EXPECT_EQ(file != nullptr, c.error == 0);
        if (file != nullptr) {
            char text[5] = {};
            EXPECT_EQ(std::fread(text, 1, 4, file), 4u) << "reads like any opened file";
            std::fclose(file);
        } else {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(CreateNewFile, NeverOpensOrFollowsWhatIsAlreadyThere) {
    testing::ScratchFolder folder;
    std::ofstream(folder.path("victim")) << "keep";
    fs::create_symlink(folder.path("victim"), folder.path("planted"));
    fs::create_symlink(folder.path("nowhere"), folder.path("dangling"));
    const NativeHandle at = openFolder(folder.path(""));
    ASSERT_NE(at, kNoHandle);
    for (const char* name : {"planted", "dangling", "victim"}) {
        SCOPED_TRACE(name);
        bool taken = false;
        EXPECT_EQ(createNewFile(at, name, taken), kNoHandle);
        EXPECT_TRUE(taken);
    }
    closeHandle(at);
    EXPECT_EQ(contentOf(folder.path("victim")), "keep");
    EXPECT_FALSE(fs::exists(folder.path("nowhere")));
}

TEST(FileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
    testing::ScratchFolder folder;
    const std::string path = folder.path("lock");
    auto first = std::make_unique<FileLock>();
    ASSERT_TRUE(first->lock(path, [] { FAIL() << "nobody holds it yet"; }));
    // flock belongs to the open file, so a second open in this process contends like
    // another process would.
    const int other = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0);
    first.reset();
    EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    ::close(other);
}

}  // namespace
}  // namespace orvanta::files
