// Each transfer of the tool on the simulation's bus paced as USB full speed (--sim-pace
// usb-full-speed, real time), against the least time the bus allows (TransferBounds.h): the
// wall time, its ratio to the bound, and the tool's CPU time per report. Each transfer runs in
// a process of its own, all at once, the tool in process through orvanta-cli's run; the CPU
// time is the process's less the time spent inside the bus's writes and reads (the simulated
// devices' reactions and the paced waits, metered on the bus). Never fails on speed: the exit
// status is 1 only when a transfer failed.
//   paced_transfer_bench [--runs N] [--csv FILE]     (default: 1 run; medians over N)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/hex/ImageText.h"
#include "bench/pace/TransferBounds.h"
#include "cli/CommandLine.h"
#include "cli/ConsoleWindow.h"
#include "cli/Run.h"
#include "devices/Pause.h"
#include "sim/BusMeter.h"
#include "sim/PresetMemory.h"
#include "sim/Simulation.h"

namespace orvanta::bench {
namespace {

namespace fs = std::filesystem;

constexpr int64_t kMiB = 1 << 20;

struct Transfer {
    const char* name;
    std::vector<std::string> arguments;    // orvanta-cli's, {dir} for the files' folder
    std::optional<ProtocolCounts> counts;  // none: no bound (list)
};

std::vector<Transfer> transfers() {
    const KnownKinds kinds;
    const std::vector<std::string> paced = {"--sim-pace", "usb-full-speed", "-q"};
    const auto with = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin() + 2, paced.begin(), paced.end());
        return arguments;
    };
    return {
        {"kboot-update-1mib",
         with({"--simulate", "loom:kboot", "update", "{dir}/loom-1mib.hex", "--device", "loom"}),
         kbootUpdate(kMiB)},
        {"halfkay-update-full",
         with({"--simulate", "brio:halfkay", "update", "{dir}/brio-full.hex", "--device", "brio"}),
         halfKayUpdate(kinds.brio)},
        {"brio-save",
         with({"--simulate", "brio", "save", "{dir}/out-brio.orvanta", "--device", "brio"}),
         presetSave(kBrioPresets)},
        {"brio-load",
         with({"--simulate", "brio", "load", "{dir}/brio.orvanta", "--device", "brio"}),
         presetLoad(kBrioPresets)},
        {"nimbus-bank-save",
         with({"--simulate", "nimbus", "save", "{dir}/out-nimbus.orvanta", "--device", "nimbus"}),
         presetSave(kNimbusBank)},
        {"nimbus-bank-load",
         with({"--simulate", "nimbus", "load", "{dir}/nimbus.orvanta", "--device", "nimbus"}),
         presetLoad(kNimbusBank)},
        {"wavetables",
         with({"--simulate", "nimbus", "load-wavetables", "{dir}/wavetables.orvanta", "--device",
               "nimbus"}),
         wavetableLoad()},
        {"read-1mib",
         with({"--simulate", "loom:kboot", "read", "{dir}/out-read.bin", "--bin", "--device",
               "loom"}),
         kbootRead(kMiB)},
        {"verify-1mib",
         with({"--simulate", "loom:kboot", "--sim-state", "{dir}/written", "verify",
               "{dir}/loom-1mib.hex", "--device", "loom"}),
         kbootRead(kMiB)},
        {"list-eight",
         with({"--simulate", "brio,kite,nimbus,quill,loom,pike,dyad-1,dyad-2", "list"}),
         std::nullopt},
    };
}

std::vector<std::string> placed(const std::vector<std::string>& arguments, const fs::path& dir) {
    std::vector<std::string> out;
    for (std::string argument : arguments) {
        if (const auto at = argument.find("{dir}"); at != std::string::npos) {
            argument.replace(at, 5, dir.string());
        }
        out.push_back(std::move(argument));
    }
    return out;
}

int64_t cpuNs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

struct Measured {
    int status = -1;
    double wallSeconds = 0;
    int64_t toolCpuNs = 0;
    int64_t reportsOut = 0;
    int64_t reportsIn = 0;
};

// orvanta-cli's run in this process, on the real clock, its output thrown away.
Measured runTool(const std::vector<std::string>& arguments) {
    std::vector<const char*> argv = {"orvanta-cli"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    const cli::ParsedCommandLine parsed =
        cli::parseCommandLine(static_cast<int>(argv.size()), argv.data());
    Measured measured;
    if (!parsed.invocation) {
        std::fprintf(stderr, "%s\n", parsed.message.c_str());
        return measured;
    }
    auto meter = std::make_shared<sim::BusMeter>();
    meter->threadCpuNs = [] { return cpuNs(CLOCK_THREAD_CPUTIME_ID); };
    SleepingPause pause;
    const cli::RunParts parts{
        pause, sim::BusTiming::RealTime,
        [](const DeviceCatalogue& catalogue, std::ostream& lines, std::ostream* bar) {
            return std::make_unique<cli::ConsoleWindow>(catalogue, lines, bar);
        },
        [&](sim::Simulation& simulation) { simulation.bus().meter(meter); }};
    std::ostringstream out;
    std::ostringstream err;
    const int64_t cpu0 = cpuNs(CLOCK_PROCESS_CPUTIME_ID);
    const auto t0 = std::chrono::steady_clock::now();
    measured.status = cli::runInvocation(*parsed.invocation, out, err, nullptr, parts);
    measured.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    measured.toolCpuNs = cpuNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0 - meter->simulationNs.load();
    measured.reportsOut = meter->reportsOut.load();
    measured.reportsIn = meter->reportsIn.load();
    if (measured.status != 0) {
        std::fprintf(stderr, "%s%s", out.str().c_str(), err.str().c_str());
    }
    return measured;
}

// Runs work in a child process and returns the pipe its one line of figures comes on.
struct Child {
    pid_t pid = -1;
    int pipe = -1;
};

Child start(const std::vector<std::string>& arguments) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        const Measured m = runTool(arguments);
        char line[256];
        const int n =
            std::snprintf(line, sizeof line, "%d %.6f %lld %lld %lld\n", m.status, m.wallSeconds,
                          static_cast<long long>(m.toolCpuNs), static_cast<long long>(m.reportsOut),
                          static_cast<long long>(m.reportsIn));
        const bool written = ::write(fds[1], line, static_cast<std::size_t>(n)) == n;
        _exit(written ? 0 : 1);
    }
    ::close(fds[1]);
    return {pid, fds[0]};
}

Measured finish(const Child& child) {
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(child.pipe, buffer, sizeof buffer)) > 0;) {
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.pipe);
    int status = 0;
    waitpid(child.pid, &status, 0);
    Measured m;
    long long cpu = 0, out = 0, in = 0;
    if (std::sscanf(text.c_str(), "%d %lf %lld %lld %lld", &m.status, &m.wallSeconds, &cpu, &out,
                    &in) != 5) {
        m.status = -1;
    }
    m.toolCpuNs = cpu;
    m.reportsOut = out;
    m.reportsIn = in;
    return m;
}

// The files the transfers read: the images, and the preset files as unpaced saves make them.
bool prepare(const fs::path& dir) {
    std::vector<uint8_t> expected;
    std::ofstream(dir / "loom-1mib.hex", std::ios::binary) << makeImageText(expected, kMiB);
    std::ofstream(dir / "brio-full.hex", std::ios::binary)
        << makeImageText(expected, static_cast<uint32_t>(KnownKinds().brio.flashSize));
    const std::vector<uint8_t> wavetables = sim::PresetMemory::wavetableFile(1);
    std::ofstream(dir / "wavetables.orvanta", std::ios::binary)
        .write(reinterpret_cast<const char*>(wavetables.data()),
               static_cast<std::streamsize>(wavetables.size()));
    const std::vector<std::vector<std::string>> steps = {
        {"--simulate", "brio", "-q", "save", "{dir}/brio.orvanta", "--device", "brio"},
        {"--simulate", "nimbus", "-q", "save", "{dir}/nimbus.orvanta", "--device", "nimbus"},
        {"--simulate", "loom:kboot", "--sim-state", "{dir}/written", "-q", "update",
         "{dir}/loom-1mib.hex", "--device", "loom", "--no-reset"},
    };
    fs::create_directories(dir / "written");
    std::vector<Child> children;
    for (const auto& step : steps) {
        children.push_back(start(placed(step, dir)));
    }
    bool ok = true;
    for (const Child& child : children) {
        ok = finish(child).status == 0 && ok;
    }
    return ok;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Row {
    std::string name;
    std::optional<ProtocolCounts> counts;
    std::vector<Measured> runs;
};

// The table, on standard output and as CSV.
void report(const std::vector<Row>& rows, int runs, const std::string& csvPath) {
    std::printf("Paced transfers (--sim-pace usb-full-speed, real time), median of %d run%s\n",
                runs, runs == 1 ? "" : "s");
    std::printf("%-20s %7s %7s %8s %9s %9s %7s %13s\n", "transfer", "out", "in", "waits ms",
                "bound s", "wall s", "ratio", "CPU/report us");
    std::ofstream csv;
    if (!csvPath.empty()) {
        csv.open(csvPath);
        csv << "transfer,reports_out,reports_in,waits_ms,bound_s,wall_s,ratio,"
               "cpu_us_per_report,counts_as_derived\n";
    }
    bool differ = false;
    for (const Row& row : rows) {
        std::vector<double> wall, cpuPerReport;
        for (const Measured& m : row.runs) {
            wall.push_back(m.wallSeconds);
            const auto reports =
                static_cast<double>(std::max<int64_t>(1, m.reportsOut + m.reportsIn));
            cpuPerReport.push_back(static_cast<double>(m.toolCpuNs) / reports / 1e3);
        }
        const Measured& last = row.runs.back();
        const double wallMedian = median(wall);
        const double cpuMedian = median(cpuPerReport);
        if (!row.counts) {
            // A listing moves too few reports for a figure per report.
            std::printf("%-20s %7lld %7lld %8s %9s %9.3f %7s %13s\n", row.name.c_str(),
                        static_cast<long long>(last.reportsOut),
                        static_cast<long long>(last.reportsIn), "-", "-", wallMedian, "-", "-");
            if (csv) {
                csv << row.name << ',' << last.reportsOut << ',' << last.reportsIn << ",,,"
                    << wallMedian << ",,,\n";
            }
            continue;
        }
        const ProtocolCounts& c = *row.counts;
        const bool asDerived = last.reportsOut == c.out && last.reportsIn == c.in;
        differ = differ || !asDerived;
        const double bound = static_cast<double>(c.boundMs()) / 1e3;
        std::printf("%-20s %7lld %7lld %8lld %9.3f %9.3f %7.3f %13.2f%s\n", row.name.c_str(),
                    static_cast<long long>(c.out), static_cast<long long>(c.in),
                    static_cast<long long>(c.waitsMs), bound, wallMedian, wallMedian / bound,
                    cpuMedian, asDerived ? "" : " *");
        if (csv) {
            csv << row.name << ',' << c.out << ',' << c.in << ',' << c.waitsMs << ',' << bound
                << ',' << wallMedian << ',' << wallMedian / bound << ',' << cpuMedian << ','
                << (asDerived ? "yes" : "no") << '\n';
        }
    }
    std::printf(
        "bound: (out + in) x 1 ms + waits; ratio: wall / bound; CPU: the tool's, per "
        "report moved\n");
    if (differ) {
        std::printf(
            "* the reports that moved differ from the protocol's counts "
            "(TransferBounds.h)\n");
    }
}

}  // namespace
}  // namespace orvanta::bench

int main(int argc, char** argv) {
    using namespace orvanta::bench;
    int runs = 1;
    std::string csvPath;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (argument == "--csv" && i + 1 < argc) {
            csvPath = argv[++i];
        } else {
            std::fprintf(stderr, "usage: paced_transfer_bench [--runs N] [--csv FILE]\n");
            return 2;
        }
    }
    const fs::path dir =
        fs::temp_directory_path() / ("orvanta-pace-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    if (!prepare(dir)) {
        std::fprintf(stderr, "paced_transfer_bench: the files to transfer could not be made\n");
        fs::remove_all(dir);
        return 1;
    }
    const std::vector<Transfer> all = transfers();
    std::vector<Row> rows;
    for (const Transfer& transfer : all) {
        rows.push_back({transfer.name, transfer.counts, {}});
    }
    bool failed = false;
    for (int run = 0; run < runs && !failed; ++run) {
        std::vector<Child> children;
        for (const Transfer& transfer : all) {
            children.push_back(start(placed(transfer.arguments, dir)));
        }
        for (std::size_t n = 0; n < children.size(); ++n) {
            const Measured m = finish(children[n]);
            if (m.status != 0) {
                std::fprintf(stderr, "paced_transfer_bench: %s failed\n", rows[n].name.c_str());
                failed = true;
            }
            rows[n].runs.push_back(m);
        }
    }
    fs::remove_all(dir);
    if (failed) {
        return 1;
    }
    report(rows, runs, csvPath);
    return 0;
}
