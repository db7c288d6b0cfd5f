// The whole process of `orvanta-cli inspect FILE --bin OUT` against `objcopy -I ihex -O binary
// FILE OUT` on the same 1 MiB image (bench/hex/ImageText.h), run alternately so that both see
// the same machine load. Prints times, minor page faults and the ratio; never fails on speed.
//   inspect_bin_bench [rounds]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/hex/ImageText.h"

namespace {

// Times two command lines as whole child processes and compares them. main writes one HEX file,
// runs each program once to check that their binary outputs match, then collects a Run per program
// per round and reduces each list to a Summary for printing. The untimed first pair must come
// before the rounds, as it also brings the file and both programs into memory. Any failed run ends
// the benchmark without figures.
struct Run {
    double seconds = 0;
    long minorFaults = 0;
    bool ok = false;
};

// Runs the program with its output thrown away; the time is the whole process, fork to reap.
Run runProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // execvp wants char* pointers, hence the cast. They point into the strings of arguments,
        // which outlive the call, and the nullptr added below marks the end of the list.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // Done in the child, so the parent's own stdout stays open for the results. stderr is left
        // alone, and a program's error messages still show.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(127);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, where getrusage with RUSAGE_CHILDREN would add up
    // the faults of all earlier runs.
    const bool reaped = child > 0 && wait4(child, &status, 0, &usage) == child;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.minorFaults = usage.ru_minflt;
    run.ok = reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// A file that cannot be opened reads as empty, so main checks both runs' ok before it compares the
// contents.
std::vector<char> readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Summary {
    double best;
    double median;
    long faults;
};

// Takes the runs by value, so sorting leaves the caller's list in order. It must not be empty. The
// fault count is that of the median-time run, not the median of the fault counts: with 30 runs
// both come from index 15, the 16th fastest.
Summary summarize(std::vector<Run> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    return {runs.front().seconds, runs[runs.size() / 2].seconds, runs[runs.size() / 2].minorFaults};
}

}  // namespace

int main(int argc, char** argv) {
    // atoi gives 0 for text that is not a number, and max turns that into one round, which keeps
    // the lists for summarize from being empty.
    const int rounds = std::max(1, argc > 1 ? std::atoi(argv[1]) : 30);
    const auto dir = std::filesystem::temp_directory_path() /
                     ("orvanta-inspect-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string hexPath = (dir / "image.hex").string();
    const std::string toolOut = (dir / "tool.bin").string();
    const std::string objcopyOut = (dir / "objcopy.bin").string();
    {
        std::vector<uint8_t> expected;
        const std::string text =
            orvanta::bench::makeImageText(expected, orvanta::FirmwareImage::Capacity);
        // The temporary stream closes at the end of this statement, so the whole file is written
        // before a child opens it.
        std::ofstream(hexPath, std::ios::binary) << text;
    }
    const std::vector<std::string> tool = {ORVANTA_CLI_PATH, "inspect", hexPath, "--bin", toolOut};
    const std::vector<std::string> objcopy = {"objcopy", "-I",    "ihex",    "-O",
                                              "binary",  hexPath, objcopyOut};

    // Warm the page cache and both programs, and check that they agree.
    if (!runProcess(tool).ok || !runProcess(objcopy).ok ||
        readWhole(toolOut) != readWhole(objcopyOut)) {
        std::fprintf(stderr, "the two binary files differ, or a run failed\n");
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::vector<Run> toolRuns;
    std::vector<Run> objcopyRuns;
    for (int i = 0; i < rounds; ++i) {
        toolRuns.push_back(runProcess(tool));
        objcopyRuns.push_back(runProcess(objcopy));
    }
    // Removed before the results are judged, so that the failure return below leaves no files
    // behind.
    std::filesystem::remove_all(dir);
    const bool allOk =
        std::all_of(toolRuns.begin(), toolRuns.end(), [](const Run& r) { return r.ok; }) &&
        std::all_of(objcopyRuns.begin(), objcopyRuns.end(), [](const Run& r) { return r.ok; });
    // A run that fails early could look like a very fast one, so a single failure discards all the
    // times.
    if (!allOk) {
        std::fprintf(stderr, "a run failed\n");
        return 1;
    }
    const Summary t = summarize(toolRuns);
    const Summary o = summarize(objcopyRuns);
    std::printf("1 MiB image, 16-byte records, %d alternating rounds, whole processes\n", rounds);
    std::printf("orvanta-cli inspect --bin   best %7.3f ms  median %7.3f ms  %5ld minor faults\n",
                t.best * 1e3, t.median * 1e3, t.faults);
    std::printf("objcopy -I ihex -O binary   best %7.3f ms  median %7.3f ms  %5ld minor faults\n",
                o.best * 1e3, o.median * 1e3, o.faults);
    std::printf("orvanta-cli is %.1fx faster than objcopy (median), %.1fx (best)\n",
                o.median / t.median, o.best / t.best);
    return 0;
}
