// One orvanta-cli run that updates N simulated Looms at once with a 1 MiB image (bench/hex/
// ImageText.h), for N = 1, 2, 4, 8: the whole process, with the simulation's real pauses and
// reset delays (the command line's own timing). Prints for each N the median wall time, its
// ratio to N = 1, the median CPU time (user + system, from wait4) and the CPU time per output
// report sent; the reports of one update are counted once from a --trace. Never fails on speed.
//   many_update_bench [runs [N...]]     (default: 5 runs of each of 1 2 4 8, interleaved)
//   cmake --build --preset ci --target many_update_bench && build/ci/bench/many/many_update_bench
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/hex/ImageText.h"

namespace {

namespace fs = std::filesystem;

struct Run {
    double wallSeconds = 0;
    double cpuSeconds = 0;
    long maxRssKib = 0;
    bool ok = false;
};

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// Runs the program with both output streams thrown away; the time is the whole process, fork
// to reap, and the CPU time the child's own (its threads included).
Run runProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen("/dev/null", "w", stderr) == nullptr ||
            std::freopen("/dev/null", "r", stdin) == nullptr) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    const bool reaped = child > 0 && wait4(child, &status, 0, &usage) == child;
    run.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    run.maxRssKib = usage.ru_maxrss;
    run.ok = reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

std::vector<std::string> updateCommand(int instruments, const std::string& image,
                                       const std::string& trace = {}) {
    std::string list;
    for (int i = 1; i <= instruments; ++i) {
        list += (i == 1 ? "loom@L" : ",loom@L") + std::to_string(i);
    }
    std::vector<std::string> command = {ORVANTA_CLI_PATH, "--simulate", list,    "update", image,
                                        "--device",       "loom",       "--all", "-q"};
    if (!trace.empty()) {
        command.insert(command.end(), {"--trace", trace});
    }
    return command;
}

// The output reports in a trace: its "out" steps.
long outputReports(const fs::path& trace) {
    std::ifstream in(trace);
    long reports = 0;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#' && line.find(" ms  out  ") != std::string::npos) {
            ++reports;
        }
    }
    return reports;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    int instruments = 0;
    std::vector<Run> runs;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    std::vector<Figures> figures;
    for (int i = 2; i < argc; ++i) {
        figures.push_back({std::max(1, std::atoi(argv[i])), {}});
    }
    if (figures.empty()) {
        figures = {{1, {}}, {2, {}}, {4, {}}, {8, {}}};
    }
    const fs::path dir =
        fs::temp_directory_path() / ("orvanta-many-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string image = (dir / "loom-1mib.hex").string();
    {
        std::vector<uint8_t> expected;
        std::ofstream(image, std::ios::binary)
            << orvanta::bench::makeImageText(expected, orvanta::FirmwareImage::Capacity);
    }

    // One traced update counts the reports and warms the page cache and the program.
    const Run traced = runProcess(updateCommand(1, image, (dir / "t-{serial}.log").string()));
    const long reports = outputReports(dir / "t-L1.log");
    if (!traced.ok || reports == 0) {
        std::fprintf(stderr, "the traced update failed or sent no report\n");
        fs::remove_all(dir);
        return 1;
    }
    // Interleaved, so that every N meets the same machine load.
    for (int round = 0; round < runs; ++round) {
        for (Figures& each : figures) {
            each.runs.push_back(runProcess(updateCommand(each.instruments, image)));
        }
    }
    fs::remove_all(dir);
    for (const Figures& each : figures) {
        if (!std::all_of(each.runs.begin(), each.runs.end(), [](const Run& r) { return r.ok; })) {
            std::fprintf(stderr, "an update of %d Looms failed\n", each.instruments);
            return 1;
        }
    }

    std::printf(
        "orvanta-cli --simulate loom@L1,...,loom@LN update <1 MiB image> --device loom "
        "--all: the whole process, real pauses, median of %d runs\n",
        runs);
    std::printf("%ld output reports per update (counted from a --trace)\n", reports);
    std::printf("%3s  %9s  %6s  %9s  %14s  %11s\n", "N", "wall s", "ratio", "CPU s",
                "CPU/report us", "max RSS KiB");
    double firstWall = 0;
    for (const Figures& each : figures) {
        std::vector<double> wall, cpu, rss;
        for (const Run& run : each.runs) {
            wall.push_back(run.wallSeconds);
            cpu.push_back(run.cpuSeconds);
            rss.push_back(static_cast<double>(run.maxRssKib));
        }
        const double wallMedian = median(wall);
        const double cpuMedian = median(cpu);
        if (firstWall == 0) {
            firstWall = wallMedian;
        }
        std::printf("%3d  %9.3f  %6.3f  %9.3f  %14.3f  %11.0f\n", each.instruments, wallMedian,
                    wallMedian / firstWall, cpuMedian,
                    cpuMedian / (static_cast<double>(each.instruments) * reports) * 1e6,
                    median(rss));
    }
    std::printf("ratio: to the first N's wall time; CPU/report: CPU s / (N x %ld)\n", reports);
    return 0;
}
