// orvanta-usb-gadget: simulated instruments as USB devices on the ports of a USB device
// controller (dummy_hcd in the end-to-end guest), so that the host's own USB stack enumerates
// them: usbcore, usbhid, hidraw, and hidapi on top.
#include <poll.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "devices/KindNames.h"
#include "devices/KnownKinds.h"
#include "files/FileSystem.h"
#include "files/ReplacingFile.h"
#include "sim/ReadBackFaults.h"
#include "sim/SimulatedInstrument.h"
#include "sim/SimulationList.h"
#include "sim/SimulationState.h"
#include "sim/VirtualHidBus.h"
#include "sim/gadget/ControlFifo.h"
#include "sim/gadget/GadgetBridge.h"
#include "sim/uhid/BridgeSignals.h"

namespace {

using namespace orvanta;
using namespace orvanta::sim;
using Clock = std::chrono::steady_clock;

// Longest waits between two passes; a readable descriptor ends either early. The busy one is half
// the bridge's default input interval of 1 ms, so a waiting report goes out soon after its slot
// opens.
constexpr auto kIdlePoll = std::chrono::milliseconds(10);
constexpr auto kBusyPoll = std::chrono::microseconds(500);

// Compares with modeName, so the accepted words are the ones it gives for these four modes.
// Anything else, an empty string included, gives nullopt.
std::optional<InstrumentMode> modeCalled(const std::string& name) {
    for (InstrumentMode mode : {InstrumentMode::Running, InstrumentMode::HalfKay,
                                InstrumentMode::Kboot, InstrumentMode::Off}) {
        if (name == modeName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

// One line of the control FIFO: "reset N" presses the reset button of the N-th instrument (the
// one on the N-th port, from 1); "switch N STATE" restarts it in STATE, as a power cycle does.
void obey(const std::string& line, std::vector<std::unique_ptr<SimulatedInstrument>>& instruments) {
    std::istringstream words(line);
    std::string verb, state;
    std::size_t n = 0;
    // A missing or unreadable number leaves n at 0, which the range check rejects together with
    // numbers past the last instrument. "reset 2" gives n = 2 and so instruments[1].
    words >> verb >> n >> state;
    if (n < 1 || n > instruments.size()) {
        std::fprintf(stderr, "orvanta-usb-gadget: no instrument %zu: %s\n", n, line.c_str());
        return;
    }
    auto& instrument = *instruments[n - 1];
    // Empty for a plain "reset N", which has no third word; only "switch" needs it.
    const auto mode = modeCalled(state);
    // A reset of an instrument that is not running matches no branch and is dropped silently,
    // while an unknown verb or a switch to an unknown state is reported.
    if (verb == "reset" && instrument.mode() == InstrumentMode::Running) {
        instrument.pressReset();
    } else if (verb == "switch" && mode) {
        instrument.switchTo(*mode);
    } else if (verb != "reset") {
        std::fprintf(stderr, "orvanta-usb-gadget: not understood: %s\n", line.c_str());
    }
}

// Sleeps until a gadget or the FIFO has something to read, or the poll time is over. The
// descriptors are collected anew on each call because gadgets come and go between passes.
void waitForWork(const gadget::GadgetBridge& bridge, int controlFd) {
    std::vector<pollfd> fds;
    for (int fd : bridge.pollFds()) {
        fds.push_back(pollfd{fd, POLLIN, 0});
    }
    if (controlFd >= 0) {
        fds.push_back(pollfd{controlFd, POLLIN, 0});
    }
    const auto wait = std::chrono::duration_cast<std::chrono::nanoseconds>(
        bridge.busy() ? std::chrono::nanoseconds(kBusyPoll) : kIdlePoll);
    // The whole wait goes into the nanosecond field, so both poll times must stay below one
    // second.
    const timespec timeout{0, static_cast<long>(wait.count())};
    // The result does not matter: after an event, a timeout or a signal the main loop does the
    // same work. A signal that lands just before the call is noticed at the latest when the wait
    // ends.
    ppoll(fds.data(), fds.size(), &timeout, nullptr);
}

// An empty folder name turns off its half. A failure is printed and remembered, but the remaining
// instruments are still saved.
bool saveAll(const std::vector<std::unique_ptr<SimulatedInstrument>>& instruments,
             const std::string& stateDir, const std::string& dumpDir) {
    bool ok = true;
    for (const auto& instrument : instruments) {
        std::string error;
        if (!stateDir.empty() && !saveInstrumentState(stateDir, *instrument, error)) {
            std::fprintf(stderr, "orvanta-usb-gadget: %s\n", error.c_str());
            ok = false;
        }
        if (dumpDir.empty()) {
            continue;
        }
        const auto path = flashStateFile(dumpDir, *instrument);
        files::ReplacingFile out;
        // The steps stop at the first failure, so commit is reached only after the flash has been
        // written in full.
        if (!out.create(path.string()) || !out.append(instrument->flash()) || !out.commit()) {
            std::fprintf(stderr, "orvanta-usb-gadget: cannot write %s\n", path.c_str());
            ok = false;
        }
    }
    return ok;
}

}  // namespace

// Checks the options and loads saved memory before it binds a gadget, then loops until a stop is
// requested. Past option parsing, 2 is returned for a bad instrument, kind or fault text, and 1
// when the surroundings fail: too few ports, the state folder, the FIFO, the binding or the final
// save.
int main(int argc, char** argv) {
    CLI::App app{
        "Presents simulated Orvanta instruments as USB devices on the ports of a USB device "
        "controller (UDC), one port each."};
    std::vector<std::string> items;
    std::vector<std::string> udcs;
    std::vector<std::string> refusals;
    std::vector<std::string> unplugs;
    std::vector<std::string> faults;
    std::string stateDir;
    std::string dumpDir;
    std::string controlPath;
    // Always copied into the bridge's timing, so this default replaces the one in BridgeTiming;
    // the help text repeats the number.
    int gapMs = 300;
    app.add_option("instruments", items,
                   "KIND[@SERIAL][:STATE] (or a comma-separated list), as orvanta-uhid takes "
                   "them; the n-th instrument gets the n-th port")
        ->required();
    app.add_option("--udc", udcs, "the ports to use, in order (default: every UDC, by name)");
    app.add_option("--reset-gap", gapMs,
                   "MS: after a reset (or a bootloader's reboot) an instrument is off its port "
                   "this long before its next gadget is bound (default 300)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--refuse-from", refusals,
                   "KIND:K: the bootloaders of KIND refuse write K and every later one (counted "
                   "from 0 each time one starts); HalfKay stalls the write before reading it, "
                   "KBOOT drops the frame the kernel already took");
    app.add_option("--unplug-at", unplugs,
                   "KIND:K: the cable of KIND's instrument is pulled when its bootloader's "
                   "write K arrives; the instrument stays off");
    app.add_option("--fault", faults,
                   "KIND:read-wrong[@ADDRESS] or KIND:read-refused, as orvanta-uhid takes them");
    app.add_option("--state", stateDir,
                   "keep the instruments' memory in DIR, as orvanta-cli --sim-state does: read "
                   "at the start, written at the end");
    app.add_option("--dump-flash", dumpDir,
                   "at the end, write each instrument's flash to DIR/NAME.flash");
    app.add_option("--control", controlPath,
                   "a FIFO to create and read lines from: 'reset N' presses the reset button "
                   "of the N-th instrument, 'switch N STATE' restarts it in STATE, 'save' "
                   "writes --state and --dump-flash now");
    app.footer(
        "SIGUSR1 presses the reset button of every running instrument; SIGTERM ends. Needs "
        "configfs at /sys/kernel/config and the modules libcomposite, usb_f_hid, usb_f_fs and "
        "a UDC driver (dummy_hcd).");
    CLI11_PARSE(app, argc, argv);

    KnownKinds known;
    // The bridge paces the host; the devices' own delays would only hold up every port.
    VirtualHidBus bus(BusTiming::Instant);
    // Separate arguments and comma-separated lists meet in one string for one parser: the
    // arguments "A" and "B,C" become "A,B,C".
    std::string list;
    for (const auto& item : items) {
        list += (list.empty() ? "" : ",") + item;
    }
    const auto parsed = parseSimulationList(known.catalogue, list);
    if (!parsed.list) {
        std::fprintf(stderr, "orvanta-usb-gadget: %s\n", parsed.error.c_str());
        return 2;
    }
    if (udcs.empty()) {
        udcs = gadget::availableUdcs();
    }
    // Spare ports are fine: two instruments on four ports use the first two. Fewer ports than
    // instruments must end here, because udcs is indexed by instrument below.
    if (udcs.size() < parsed.list->instruments.size()) {
        std::fprintf(stderr,
                     "orvanta-usb-gadget: %zu instruments but %zu ports (dummy_hcd num=N gives "
                     "N)\n",
                     parsed.list->instruments.size(), udcs.size());
        return 1;
    }
    // The bridge's ports keep plain pointers to these instruments, so they have to outlive it;
    // they do, being declared earlier in main.
    std::vector<std::unique_ptr<SimulatedInstrument>> instruments;
    // Parallel to instruments by index. Entries no option names keep -1, which stands for no
    // fault.
    std::vector<gadget::BootloaderFaults> portFaults(parsed.list->instruments.size());
    for (const auto& entry : parsed.list->instruments) {
        instruments.push_back(std::make_unique<SimulatedInstrument>(
            bus, known.catalogue.kindAt(entry.kindIndex), entry.serial));
        instruments.back()->log().setSink([](const std::string& line) {
            std::fprintf(stderr, "orvanta-usb-gadget: %s\n", line.c_str());
        });
    }
    // One parser loop serves both options; field selects the member to set. The number goes to
    // every instrument of the kind, and a later text for the same kind replaces an earlier one.
    const auto applyKindNumbers = [&](const std::vector<std::string>& texts, const char* option,
                                      int64_t gadget::BootloaderFaults::*field) {
        for (const auto& text : texts) {
            std::string error;
            const auto named = parseKindNumber(known.catalogue, text, error);
            bool found = false;
            // A text that did not parse skips the search, so the parser's own error is the one
            // printed.
            for (std::size_t i = 0; named && i < instruments.size(); ++i) {
                // Kinds are compared by address, which works because the instruments were made
                // from entries of this same catalogue.
                if (&instruments[i]->kind() == &known.catalogue.kindAt(named->first)) {
                    portFaults[i].*field = named->second;
                    found = true;
                }
            }
            if (named && !found) {
                error = "no such instrument is simulated";
            }
            if (!error.empty()) {
                std::fprintf(stderr, "orvanta-usb-gadget: %s %s: %s\n", option, text.c_str(),
                             error.c_str());
                return false;
            }
        }
        return true;
    };
    if (!applyKindNumbers(refusals, "--refuse-from", &gadget::BootloaderFaults::refuseFrom) ||
        !applyKindNumbers(unplugs, "--unplug-at", &gadget::BootloaderFaults::unplugAt)) {
        return 2;
    }
    for (const auto& text : faults) {
        const auto fault = parseReadBackFault(known.catalogue, text);
        bool found = false;
        for (auto& instrument : instruments) {
            if (fault.named &&
                &instrument->kind() == &known.catalogue.kindAt(fault.named->kindIndex)) {
                instrument->setReadBackFault(fault.named->fault);
                found = true;
            }
        }
        // The parser's error comes first; a well-formed fault is still an error when no simulated
        // instrument has its kind.
        const std::string error =
            !fault.named ? fault.error : (found ? "" : "no such instrument is simulated");
        if (!error.empty()) {
            std::fprintf(stderr, "orvanta-usb-gadget: --fault %s: %s\n", text.c_str(),
                         error.c_str());
            return 2;
        }
    }
    std::string stateError;
    // Held in a variable of main, so that it lasts from before the first load until after the
    // final save.
    const auto stateLock = stateDir.empty() ? std::optional<files::FileLock>()
                                            : lockStateFolder(stateDir, {}, stateError);
    if (!stateDir.empty()) {
        std::string& error = stateError;
        // Without the lock nothing is loaded, and the first error ends the loop; either way the
        // message lands in stateError and is printed below.
        for (std::size_t i = 0; stateLock && i < instruments.size() && error.empty(); ++i) {
            loadInstrumentState(stateDir, *instruments[i], error);
        }
        if (!error.empty()) {
            std::fprintf(stderr, "orvanta-usb-gadget: %s\n", error.c_str());
            return 1;
        }
    }
    // Without --control it stays unopened: lines() then returns nothing, and fd() is -1, which
    // waitForWork leaves out.
    gadget::ControlFifo control;
    if (!controlPath.empty() && !control.open(controlPath)) {
        std::fprintf(stderr, "orvanta-usb-gadget: --control %s: %s\n", controlPath.c_str(),
                     std::strerror(errno));
        return 1;
    }

    // Done before the first gadget is bound, so that a stop request from then on is meant to leave
    // through the loop, with its final save, and the bridge's destructor.
    installBridgeSignals();
    gadget::BridgeTiming timing;
    timing.gap = std::chrono::milliseconds(gapMs);
    // Declared after bus and instruments and so destroyed before them: its destructor unbinds the
    // gadgets while the devices' owners still exist.
    gadget::GadgetBridge bridge(bus, gadget::bindConfigfsGadget, timing);
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        // After the saved memory is loaded and before the first sync, so that sync already finds
        // each instrument in its starting mode.
        instruments[i]->switchTo(parsed.list->instruments[i].mode);
        bridge.addPort(*instruments[i], udcs[i], portFaults[i]);
    }
    // Ports that were never bound are due at once, so this call tries every instrument that has a
    // device. Only here is a failed bind fatal.
    if (!bridge.sync(Clock::now())) {
        std::fprintf(stderr,
                     "orvanta-usb-gadget: cannot bind a gadget: %s (needs configfs at "
                     "/sys/kernel/config, libcomposite, usb_f_hid, usb_f_fs and a free UDC)\n",
                     std::strerror(errno));
        return 1;
    }
    for (std::size_t i = 0; i < instruments.size(); ++i) {
        std::printf("orvanta-usb-gadget: %s@%s on %s\n", kindSlug(instruments[i]->kind()).c_str(),
                    instruments[i]->serial().c_str(), udcs[i].c_str());
    }
    std::printf("orvanta-usb-gadget: %zu devices\n", bridge.boundCount());
    // Output to a pipe is buffered in full, so a program waiting for these lines would not see
    // them while the loop runs.
    std::fflush(stdout);

    // The order within a pass matters. Commands come before sync, so their effect on the gadgets
    // starts in the same pass; the wait follows sync, so it polls the gadgets bound now; service
    // comes last and takes the requests that ended the wait.
    while (!stopRequested()) {
        if (takeResetRequest()) {
            for (auto& instrument : instruments) {
                if (instrument->mode() == InstrumentMode::Running) {
                    instrument->pressReset();
                }
            }
        }
        for (const auto& line : control.lines()) {
            // Must match the whole line: "save" followed by a space goes to obey, which rejects it
            // for having no instrument number. A failed save is printed, but the run goes on.
            if (line == "save") {
                saveAll(instruments, stateDir, dumpDir);
            } else {
                obey(line, instruments);
            }
        }
        // The result is ignored because a bind that failed stays due and is tried again on the
        // next pass.
        bridge.sync(Clock::now());
        waitForWork(bridge, control.fd());
        bridge.service(Clock::now());
    }
    // Runs while the gadgets are still bound; they go when main returns. One failed file is enough
    // for exit status 1.
    return saveAll(instruments, stateDir, dumpDir) ? 0 : 1;
}
