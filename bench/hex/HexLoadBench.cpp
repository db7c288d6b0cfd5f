// Speed of IntelHexReader::load against objcopy's whole ihex-to-binary conversion of the same
// file (bench/hex/ImageText.h). Prints figures; never fails on speed.
//   hex_load_bench [load repetitions] [objcopy repetitions]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/hex/ImageText.h"
#include "firmware/FirmwareImage.h"
#include "firmware/IntelHexReader.h"

namespace {

using orvanta::bench::kImageBytes;
using orvanta::bench::makeImageText;

// Loads one generated HEX file many times in this process, then runs objcopy on the same file as a
// child process, and prints best and median times, throughput and memory for both. main writes the
// file, checks one load byte for byte, and only then times anything, so the figures come from a
// reader that gave the right content. Every load goes through the one reader into the one image,
// which is why the check in main compares against image.bytes.
orvanta::FirmwareImage image;
orvanta::IntelHexReader reader(image);

double seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Timing {
    double best;
    double median;
};

// Needs at least one repetition, because front() and the middle index read the sorted list. With
// an even count the median is the upper of the two middle runs: 50 runs give index 25, the 26th
// fastest.
template <typename Run>
Timing timeRuns(int repetitions, Run run) {
    std::vector<double> runs;
    for (int i = 0; i < repetitions; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        runs.push_back(seconds(std::chrono::steady_clock::now() - start));
    }
    std::sort(runs.begin(), runs.end());
    return {runs.front(), runs[runs.size() / 2]};
}

bool runObjcopy(const std::string& in, const std::string& out) {
    const pid_t child = fork();
    if (child == 0) {
        // execlp returns only when it fails, for instance with no objcopy on PATH. _exit then ends
        // the child without flushing the stdio buffers it inherited, and 127 reaches the parent as
        // a failed run.
        execlp("objcopy", "objcopy", "-I", "ihex", "-O", "binary", in.c_str(), out.c_str(),
               static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    // A failed fork gives -1 and stops the chain before waitpid. A child killed by a signal fails
    // WIFEXITED, so its status is never read as an exit code.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// For RUSAGE_CHILDREN this is the peak of the largest child waited for, not a sum over the runs.
long peakRssKiB(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_maxrss;
}

// Resident set now, from /proc (Linux); -1 when unknown.
long currentRssKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // sscanf returns 1 only on the VmRSS line; other lines leave kib at -1, which is also the
        // result if the line never comes.
        if (std::sscanf(line, "VmRSS: %ld", &kib) == 1) {
            break;
        }
    }
    std::fclose(status);
    return kib;
}

}  // namespace

int main(int argc, char** argv) {
    const int loadRepetitions = argc > 1 ? std::atoi(argv[1]) : 50;
    const int objcopyRepetitions = argc > 2 ? std::atoi(argv[2]) : 10;

    const auto dir =
        std::filesystem::temp_directory_path() / ("orvanta-hex-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string hexPath = (dir / "image.hex").string();
    const std::string binPath = (dir / "image.bin").string();
    std::vector<uint8_t> expected;
    {
        const std::string text = makeImageText(expected);
        std::FILE* file = std::fopen(hexPath.c_str(), "wb");
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(hexPath)) / 1e6;
    // Taken after the generated text is freed but with expected still held, so the later reading
    // shows what the loads add.
    const long rssBefore = currentRssKiB();

    // Warm the page cache and check the result once.
    const uint8_t* out = nullptr;
    const int32_t count = reader.load(hexPath.c_str(), out);
    if (count != static_cast<int32_t>(kImageBytes) ||
        !std::equal(expected.begin(), expected.end(), image.bytes.begin())) {
        std::fprintf(stderr, "load gave %d bytes or wrong content\n", count);
        return 1;
    }
    const Timing load = timeRuns(loadRepetitions, [&] { reader.load(hexPath.c_str(), out); });
    const long rssAfterLoads = currentRssKiB();

    bool objcopyOk = runObjcopy(hexPath, binPath);
    const Timing objcopy = timeRuns(objcopyRepetitions,
                                    [&] { objcopyOk = runObjcopy(hexPath, binPath) && objcopyOk; });
    if (!objcopyOk || std::filesystem::file_size(binPath) != kImageBytes) {
        std::fprintf(stderr, "objcopy failed\n");
        return 1;
    }

    std::printf("file: %.3f MB of Intel HEX text, %u data bytes\n", megabytes, kImageBytes);
    std::printf(
        "IntelHexReader::load   best %7.3f ms (%6.0f MB/s)  median %7.3f ms (%6.0f MB/s)"
        "  [%d runs]\n",
        load.best * 1e3, megabytes / load.best, load.median * 1e3, megabytes / load.median,
        loadRepetitions);
    std::printf(
        "objcopy ihex -> binary best %7.3f ms (%6.0f MB/s)  median %7.3f ms (%6.0f MB/s)"
        "  [%d runs]\n",
        objcopy.best * 1e3, megabytes / objcopy.best, objcopy.median * 1e3,
        megabytes / objcopy.median, objcopyRepetitions);
    // Old time over new, so above 1 means load is faster: 12 ms against 3 ms prints 4.0x.
    // objcopy's time includes its process start, load's does not.
    std::printf("load is %.1fx faster than objcopy (median), %.1fx (best)\n",
                objcopy.median / load.median, objcopy.best / load.best);
    std::printf(
        "RSS: %ld KiB before the first load, %ld KiB after the loads (peak %ld KiB, "
        "with the generated text); objcopy peak %ld KiB\n",
        rssBefore, rssAfterLoads, peakRssKiB(RUSAGE_SELF), peakRssKiB(RUSAGE_CHILDREN));
    std::filesystem::remove_all(dir);
    return 0;
}
