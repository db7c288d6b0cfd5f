// orvanta-uhid: simulated instruments as real HID devices through the kernel's uhid driver, so
// that hidapi, and with it orvanta-tool and orvanta-cli, find them over hidraw.
#include <poll.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "devices/KindNames.h"
#include "devices/KnownKinds.h"
#include "files/ReplacingFile.h"
#include "sim/ReadBackFaults.h"
#include "sim/SimulatedInstrument.h"
#include "sim/SimulationList.h"
#include "sim/SimulationState.h"
#include "sim/VirtualHidBus.h"
#include "sim/uhid/BridgeSignals.h"
#include "sim/uhid/UhidBridge.h"

namespace {

using namespace orvanta;
using namespace orvanta::sim;
using Clock = std::chrono::steady_clock;

// A full-speed device sends at most one report per millisecond, and hidraw keeps only 64 unread
// reports, so long answers are paced to that rate.
constexpr auto kInputInterval = std::chrono::milliseconds(1);
// How soon a device that appears or leaves without a host request (reset by signal) is seen.
constexpr auto kIdlePoll = std::chrono::milliseconds(10);

struct Instrument {
    std::unique_ptr<SimulatedInstrument> sim;
    int64_t refuseFrom = -1;  // bootloader writes refused from this one on; -1: none
    std::shared_ptr<VirtualDevice> faultedDevice;
};

bool dumpFlash(const std::vector<Instrument>& instruments, const std::filesystem::path& dir) {
    bool ok = true;
    for (const auto& instrument : instruments) {
        const auto path = flashStateFile(dir, *instrument.sim);
        files::ReplacingFile out;
        if (!out.create(path.string()) || !out.append(instrument.sim->flash()) || !out.commit()) {
            std::fprintf(stderr, "orvanta-uhid: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

// A bootloader that starts gets the refusal fault; a running instrument never does.
void applyFaults(std::vector<Instrument>& instruments) {
    for (auto& instrument : instruments) {
        auto device = instrument.sim->device();
        if (instrument.refuseFrom < 0 || device == instrument.faultedDevice) {
            continue;
        }
        instrument.faultedDevice = device;
        const auto mode = instrument.sim->mode();
        if (device && (mode == InstrumentMode::HalfKay || mode == InstrumentMode::Kboot)) {
            device->failWritesFrom(instrument.refuseFrom);
        }
    }
}

// Until a host request, the next paced input or wakeBy, whichever comes first.
void waitForWork(const uhid::UhidBridge& bridge, Clock::time_point nextInput,
                 std::optional<Clock::time_point> wakeBy) {
    std::vector<pollfd> fds;
    for (int fd : bridge.pollFds()) {
        fds.push_back(pollfd{fd, POLLIN, 0});
    }
    auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(kIdlePoll);
    if (bridge.hasPendingInput()) {
        wait = std::max(std::chrono::nanoseconds(0), nextInput - Clock::now());
    }
    if (wakeBy) {
        wait =
            std::clamp(std::chrono::duration_cast<std::chrono::nanoseconds>(*wakeBy - Clock::now()),
                       std::chrono::nanoseconds(0), wait);
    }
    const timespec timeout{static_cast<time_t>(wait.count() / 1000000000),
                           static_cast<long>(wait.count() % 1000000000)};
    ppoll(fds.data(), fds.size(), &timeout, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Presents simulated Orvanta instruments as USB HID devices through /dev/uhid."};
    std::vector<std::string> items;
    std::vector<std::string> refusals;
    std::vector<std::string> faults;
    std::string dumpDir;
    int resetGapMs = 0;
    int replugMs = 0;
    app.add_option("instruments", items,
                   "KIND[@SERIAL][:STATE] (or a comma-separated list), KIND a name or a key, "
                   "SERIAL its serial number (made up when not given), STATE running (the "
                   "default), halfkay, kboot or off")
        ->required();
    app.add_option("--refuse-from", refusals,
                   "KIND:K: the bootloader of KIND refuses write K and every later one "
                   "(counted from 0 each time it starts)");
    app.add_option("--fault", faults,
                   "KIND:read-wrong[@ADDRESS] (the KBOOT bootloader of KIND reads the byte at "
                   "ADDRESS back changed) or KIND:read-refused (it refuses ReadMemory)");
    app.add_option("--dump-flash", dumpDir,
                   "at the end, write each instrument's flash to DIR/NAME.flash");
    app.add_option("--reset-gap", resetGapMs,
                   "MS: after a reset an instrument is off the bus this long before its "
                   "bootloader appears (default 0)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--replug-every", replugMs,
                   "MS: every MS milliseconds all instruments leave the bus, and come back MS "
                   "later in their listed states, as through a loose cable")
        ->check(CLI::PositiveNumber);
    app.footer("SIGUSR1 presses the reset button of every running instrument; SIGTERM ends.");
    CLI11_PARSE(app, argc, argv);

    KnownKinds known;
    VirtualHidBus bus(BusTiming::RealTime);
    std::vector<Instrument> instruments;
    std::string list;
    for (const auto& item : items) {
        list += (list.empty() ? "" : ",") + item;
    }
    const auto parsed = parseSimulationList(known.catalogue, list);
    if (!parsed.list) {
        std::fprintf(stderr, "orvanta-uhid: %s\n", parsed.error.c_str());
        return 2;
    }
    for (const auto& entry : parsed.list->instruments) {
        instruments.push_back(
            Instrument{std::make_unique<SimulatedInstrument>(
                           bus, known.catalogue.kindAt(entry.kindIndex), entry.serial),
                       -1, nullptr});
        instruments.back().sim->log().setSink([](const std::string& line) {
            std::fprintf(stderr, "orvanta-uhid: %s\n", line.c_str());
        });
    }
    for (const auto& refusal : refusals) {
        std::string error;
        const auto parsedRefusal = parseKindNumber(known.catalogue, refusal, error);
        auto it = std::find_if(instruments.begin(), instruments.end(), [&](const Instrument& i) {
            return parsedRefusal && &i.sim->kind() == &known.catalogue.kindAt(parsedRefusal->first);
        });
        if (parsedRefusal && it == instruments.end()) {
            error = "no such instrument is simulated";
        }
        if (!error.empty()) {
            std::fprintf(stderr, "orvanta-uhid: --refuse-from %s: %s\n", refusal.c_str(),
                         error.c_str());
            return 2;
        }
        it->refuseFrom = parsedRefusal->second;
    }
    for (const auto& text : faults) {
        const auto fault = parseReadBackFault(known.catalogue, text);
        auto it = std::find_if(instruments.begin(), instruments.end(), [&](const Instrument& i) {
            return fault.named && &i.sim->kind() == &known.catalogue.kindAt(fault.named->kindIndex);
        });
        const std::string error =
            !fault.named ? fault.error
                         : (it == instruments.end() ? "no such instrument is simulated" : "");
        if (!error.empty()) {
            std::fprintf(stderr, "orvanta-uhid: --fault %s: %s\n", text.c_str(), error.c_str());
            return 2;
        }
        it->sim->setReadBackFault(fault.named->fault);
    }

    installBridgeSignals();
    uhid::UhidBridge bridge(bus, uhid::openKernelPort);
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        instruments[i].sim->switchTo(parsed.list->instruments[i].mode);
    }
    applyFaults(instruments);
    if (!bridge.sync()) {
        std::fprintf(stderr,
                     "orvanta-uhid: cannot create a uhid device: %s (needs the uhid module "
                     "and write access to /dev/uhid)\n",
                     std::strerror(errno));
        return 1;
    }
    std::printf("orvanta-uhid: %zu devices\n", bridge.uhidDeviceCount());
    std::fflush(stdout);

    auto nextInput = Clock::now();
    // The instruments reset by the last SIGUSR1, off the bus until their bootloader appears.
    std::vector<SimulatedInstrument*> resetting;
    auto appearAt = Clock::now();
    const auto replugPeriod = std::chrono::milliseconds(replugMs);
    std::optional<Clock::time_point> replugAt;
    if (replugMs > 0) {
        replugAt = Clock::now() + replugPeriod;
    }
    bool unplugged = false;
    while (!stopRequested()) {
        if (replugAt && Clock::now() >= *replugAt) {
            unplugged = !unplugged;
            for (std::size_t i = 0; i < instruments.size(); ++i) {
                instruments[i].sim->switchTo(unplugged ? InstrumentMode::Off
                                                       : parsed.list->instruments[i].mode);
            }
            replugAt = Clock::now() + replugPeriod;
        }
        if (takeResetRequest()) {
            for (auto& instrument : instruments) {
                if (instrument.sim->mode() == InstrumentMode::Running) {
                    instrument.sim->leaveForReset();
                    resetting.push_back(instrument.sim.get());
                }
            }
            appearAt = Clock::now() + std::chrono::milliseconds(resetGapMs);
        }
        if (!resetting.empty() && Clock::now() >= appearAt) {
            for (SimulatedInstrument* instrument : resetting) {
                instrument->finishReset();
            }
            resetting.clear();
        }
        applyFaults(instruments);
        bridge.sync();
        waitForWork(bridge, nextInput, replugAt);
        bridge.serviceEvents();
        if (Clock::now() >= nextInput && bridge.hasPendingInput()) {
            bridge.sendInputs();
            nextInput = Clock::now() + kInputInterval;
        }
    }
    return dumpDir.empty() || dumpFlash(instruments, dumpDir) ? 0 : 1;
}
