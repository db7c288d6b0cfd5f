// The Windows forms of the file calls and of the replacing file: only disk files are opened,
// nothing already there is reused, LockFileEx makes a second holder wait, and a replacement
// lands whole or not at all.
#include <windows.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "files/FileSystem.h"
#include "files/ReplacingFile.h"
#include "files/Utf8Paths.h"
#include "tests/presets/PresetTestKit.h"

namespace orvanta::files {
namespace {

namespace fs = std::filesystem;

const std::vector<uint8_t> kNew = {'n', 'e', 'w'};

std::string contentOf(const std::string& path) {
    std::ifstream in(pathFromUtf8(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsOpenRegularFile, OpensOnlyDiskFiles) {
    testing::ScratchFolder folder;
    std::ofstream(folder.path("file")) << "text";
    fs::create_directory(folder.path("folder"));
    struct Case {
        std::string path;
        int error;  // 0: opened
    };
    // NUL is a device, a pipe name without a server is no file: neither is a regular file.
    for (const Case& c :
         {Case{folder.path("file"), 0}, Case{folder.path("folder"), EISDIR}, Case{"NUL", EINVAL},
          Case{folder.path("missing"), ENOENT}, Case{R"(\\.\pipe\orvanta-no-such-pipe)", ENOENT}}) {
        SCOPED_TRACE(c.path);
        errno = 0;
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(openRegularFile(c.path.c_str()),
                                                             &std::fclose);
        EXPECT_EQ(file != nullptr, c.error == 0);
        if (c.error != 0) {
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(WindowsCreateNewFile, NeverOpensWhatIsAlreadyThere) {
    testing::ScratchFolder folder;
    std::ofstream(folder.path("victim")) << "keep";
    const NativeHandle at = openFolder(folder.path(""));
    ASSERT_NE(at, kNoHandle);
    bool taken = false;
    EXPECT_EQ(createNewFile(at, "victim", taken), kNoHandle);
    EXPECT_TRUE(taken);
    const NativeHandle fresh = createNewFile(at, "fresh", taken);
    EXPECT_NE(fresh, kNoHandle);
    EXPECT_FALSE(taken);
    closeHandle(fresh);
    closeHandle(at);
    EXPECT_EQ(contentOf(folder.path("victim")), "keep");
}

TEST(WindowsFileLock, ASecondHolderWaitsUntilTheFirstLetsGo) {
    testing::ScratchFolder folder;
    const std::string path = folder.path("lock");
    auto first = std::make_unique<FileLock>();
    ASSERT_TRUE(first->lock(path, [] { FAIL() << "nobody holds it yet"; }));
    // A lock belongs to its handle, so a second handle in this process contends like another
    // process would.
    const HANDLE other = ::CreateFileW(pathFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED whole{};
    const DWORD tryOnly = LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY;
    EXPECT_EQ(::LockFileEx(other, tryOnly, 0, 1, 0, &whole), 0);
    first.reset();
    EXPECT_NE(::LockFileEx(other, tryOnly, 0, 1, 0, &whole), 0);
    ::CloseHandle(other);
}

TEST(WindowsReplacingFile, ReplacesWholeThroughADrivePathWithNoTemporaryFileLeft) {
    testing::ScratchFolder folder;
    const std::string target = folder.path("saved");
    ASSERT_TRUE(target.size() > 3 && target[1] == ':' && target[2] == '\\') << target;
    std::ofstream(target) << "old";
    ReplacingFile file;
    ASSERT_TRUE(file.create(target));
    ASSERT_TRUE(file.append(kNew));
    const std::vector<std::string> during = folder.names();
    ASSERT_EQ(during.size(), 2u);
    EXPECT_EQ(during.front().size(), ReplacingFile::kTemporaryNameLength);
    EXPECT_EQ(contentOf(target), "old");
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(contentOf(target), "new");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"saved"});
}

// Each way a replacement cannot land keeps the earlier file and leaves no temporary file.
TEST(WindowsReplacingFile, AFailedReplacementKeepsTheEarlierFile) {
    enum class Way { ReadOnly, HeldOpen, Abandoned, AFolder };
    for (const Way way : {Way::ReadOnly, Way::HeldOpen, Way::Abandoned, Way::AFolder}) {
        SCOPED_TRACE(static_cast<int>(way));
        testing::ScratchFolder folder;
        const std::string target = folder.path("saved");
        if (way == Way::AFolder) {
            fs::create_directory(target);
        } else {
            std::ofstream(target) << "old";
        }
        const std::wstring wide = pathFromUtf8(target).wstring();
        if (way == Way::ReadOnly) {
            ASSERT_NE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY), 0);
        }
        ReplacingFile file;
        const bool created = file.create(target);
        EXPECT_EQ(created, way == Way::HeldOpen || way == Way::Abandoned);
        HANDLE held = INVALID_HANDLE_VALUE;
        if (created) {
            ASSERT_TRUE(file.append(kNew));
            if (way == Way::HeldOpen) {
                // As an editor may hold it: open, without letting it be renamed or removed.
                held = ::CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
                ASSERT_NE(held, INVALID_HANDLE_VALUE);
            } else {
                file.abandon();
            }
            EXPECT_FALSE(file.commit());
        }
        if (held != INVALID_HANDLE_VALUE) {
            ::CloseHandle(held);
        }
        if (way != Way::AFolder) {
            EXPECT_EQ(contentOf(target), "old");
        }
        EXPECT_EQ(folder.names(), std::vector<std::string>{"saved"});
        ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

}  // namespace
}  // namespace orvanta::files
