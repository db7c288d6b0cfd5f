#include "cli/CommandLine.h"

#include <CLI/CLI.hpp>
#include <string_view>
#include <utility>

#include "app/MainWindow.h"

namespace orvanta::cli {
namespace {

struct CommandEntry {
    Command command;
    const char* name;
    const char* description;
    const char* fileHelp;
};

constexpr CommandEntry kCommands[] = {
    {Command::List, "list", "Find the attached instruments and name each kind found", nullptr},
    {Command::Update, "update", "Write firmware from an Intel HEX file (\"Update\")",
     "Firmware file (.hex or .orb); its path must contain the kind's key"},
    {Command::Save, "save", "Save the presets, or bank A, into a file (\"Save Presets\")",
     "Preset file to write; .orvanta is added to a name without extension"},
    {Command::SaveBankB, "save-bank-b", "Save bank B into a file (\"Save Bank B\")",
     "Preset file to write; .orvanta is added to a name without extension"},
    {Command::Load, "load", "Load presets, or bank A, from a file (\"Load Presets\")",
     "Preset file to send"},
    {Command::LoadBankB, "load-bank-b", "Load bank B from a file (\"Load Bank B\")",
     "Preset file to send"},
    {Command::LoadWavetables, "load-wavetables", "Load wavetables (\"Load Wavetables\")",
     "Wavetable file to send"},
    {Command::Inspect, "inspect", "Load an Intel HEX file as the tool would; no instrument",
     "Intel HEX file"},
    {Command::Reset, "reset", "Leave the bootloader: start the instrument's firmware", nullptr},
    {Command::Erase, "erase", "Erase the whole flash through the KBOOT bootloader", nullptr},
    {Command::Read, "read", "Read the flash through the KBOOT bootloader into a file",
     "File to write: Intel HEX, or raw bytes with --bin"},
    {Command::Verify, "verify", "Compare the flash with an Intel HEX file; nothing is written",
     "Firmware file (.hex or .orb)"},
    {Command::Backup, "backup",
     "Save everything the instrument holds (presets, banks, flash) into a new folder below DIR, "
     "with a manifest",
     "Folder to make the backup's own folder in (docs/backup.md)"},
    {Command::Restore, "restore",
     "Put a backup back: its presets or banks, and with --firmware its flash",
     "A backup's folder, as backup made it (with its manifest.json)"},
    {Command::Identify, "identify",
     "Read the flash and tell which release it holds, or where an update stopped", nullptr},
};

// CLI11's messages are one sentence each; keep them on one line.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n') {
            c = ' ';
        }
    }
    while (!text.empty() && text.back() == ' ') {
        text.pop_back();
    }
    return text;
}

// Names the command a message is about, and says "unknown command" where CLI11 only misses
// a subcommand.
std::string describeError(CLI::App& app, const CLI::ParseError& error) {
    const std::vector<CLI::App*> chosen = app.get_subcommands();
    if (chosen.empty()) {
        const std::vector<std::string> left = app.remaining();
        if (!left.empty() && !left.front().empty() && left.front().front() != '-') {
            return "unknown command \"" + left.front() + "\"";
        }
        return oneLine(error.what());
    }
    return chosen.front()->get_name() + ": " + oneLine(error.what());
}

// "orvanta-cli 1.2": the program's name and the version number of the window's "v1.2".
std::string versionLine() {
    const std::string_view version = MainWindow::kVersionText;
    return "orvanta-cli " + std::string(version.substr(version.find_first_of("0123456789")));
}

// The options of orvanta-cli itself go with every command: each command's help lists them
// after its own, once all are known.
void listSharedOptionsInCommandHelp(CLI::App& app) {
    const std::vector<const CLI::Option*> shared =
        std::as_const(app).get_options([](const CLI::Option* option) {
            return option->get_name() != "--help" && option->get_name() != "--help-all" &&
                   option->get_name() != "--version";
        });
    std::string text = CLI::Formatter().make_group("Options of every command", false, shared);
    text.erase(0, text.find_first_not_of('\n'));
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) {
        sub->footer(text);
    }
}

// The options of orvanta-cli itself, before the command; simulate gets --simulate's list.
CLI::Option* addSharedOptions(CLI::App& app, Invocation& invocation, std::string& simulate) {
    app.add_option("--device", invocation.device,
                   "The instrument kind: display name (\"Nimbus\", \"Dyad 2\") in any case, or "
                   "a key that names one kind only");
    app.add_option("--serial", invocation.serial,
                   "Of several instruments of the kind, the one with this USB serial number "
                   "(see list)")
        ->type_name("S");
    app.add_option("--path", invocation.path,
                   "Of several instruments of the kind, the one at this device path (the "
                   "hidraw node on Linux; see list)")
        ->type_name("P");
    app.add_option("--port", invocation.port,
                   "Of several instruments of the kind, the one on this USB port (\"1-1\", "
                   "\"2-1.3\"; see list)")
        ->type_name("P");
    CLI::Option* simulateOption = app.add_option(
        "--simulate", simulate,
        "Use simulated instruments instead of USB: KIND[@SERIAL][:STATE],... with STATE "
        "running (default), halfkay, kboot or off");
    app.add_option("--sim-state", invocation.simState,
                   "Keep the simulated instruments' flash and presets in files in this folder "
                   "between runs");
    app.add_option("--sim-fault", invocation.simFaults,
                   "Make a simulated KBOOT bootloader misbehave on reading back: "
                   "KIND:read-wrong[@ADDRESS] or KIND:read-refused (repeatable)")
        ->type_name("KIND:FAULT");
    app.add_option("--sim-pace", invocation.simPace,
                   "Move the simulated instruments' reports as USB allows: usb-full-speed, at "
                   "most one report each way per 1 ms frame (default: unpaced)")
        ->type_name("PACE");
    app.add_option("--trace", invocation.trace,
                   "Write every HID report sent and received, and every open and close, with "
                   "a millisecond time stamp to FILE (- for standard error)")
        ->type_name("FILE");
    app.add_flag("--json", invocation.json,
                 "Print the outcome as JSON on standard output instead of the status lines: "
                 "an array of devices for list, one object for the other commands");
    app.add_flag("-q,--quiet", invocation.quiet,
                 "Print only the final status text; no progress bar");
    return simulateOption;
}

// Many instruments in one run.
void addBatchOptions(CLI::App& sub, Invocation& invocation) {
    sub.add_flag("--all", invocation.all,
                 "Every attached instrument of the kind, each by its own claim (a run on "
                 "many: --serial and --port also take lists, A1,B2)");
    sub.add_option("--jobs", invocation.jobs,
                   "Of many instruments, work at most N at once (default: all at once)")
        ->type_name("N")
        ->check(CLI::Range(1, 1024));
    sub.add_option("--ledger", invocation.ledger,
                   "Append one CSV row per instrument to FILE when it ends (docs/bench.md)")
        ->type_name("FILE");
    sub.add_flag("--skip-done", invocation.skipDone,
                 "Leave alone an instrument whose serial has a success row in the ledger for "
                 "the same command and file");
    sub.add_flag("--watch", invocation.watch,
                 "Wait for instruments of the kind and work each one as it is plugged in, "
                 "until Ctrl+C or --count");
    sub.add_option("--count", invocation.count, "With --watch: end after N instruments")
        ->type_name("N")
        ->check(CLI::Range(1, 1000000));
    sub.add_flag("--stop-on-failure", invocation.stopOnFailure,
                 "Of many instruments, start no more after the first failure (those under "
                 "way finish)");
}

// The options of one command, after its name.
void addCommandOptions(CLI::App& sub, const CommandEntry& entry, Invocation& invocation) {
    if (entry.fileHelp != nullptr) {
        sub.add_option("FILE", invocation.file, entry.fileHelp)->required();
    }
    if (entry.command == Command::Update) {
        sub.add_flag("--verify", invocation.verify,
                     "KBOOT kinds: read the written flash back and compare it before the "
                     "Reset; a difference ends in \"Verify failed at ADDRESS (CODE)\" and "
                     "no Reset");
        sub.add_option("--backup", invocation.backupFirst,
                       "Back the instrument up into a new folder below DIR first, as backup "
                       "does; when that fails nothing is written")
            ->type_name("DIR");
        sub.add_flag("--no-reset", invocation.noReset,
                     "KBOOT kinds: do not send Reset after writing; the instrument stays in "
                     "its bootloader");
    }
    if (entry.command != Command::Inspect) {
        sub.add_option("--wait", invocation.waitSeconds,
                       "Wait up to SECONDS for the instrument to be plugged in, and for "
                       "its bootloader after \"Press reset button.\", checking every 2 "
                       "seconds (default: no wait for the instrument, 15 for the "
                       "bootloader); 0 checks once")
            ->type_name("SECONDS")
            ->check(CLI::Range(0, 86400));
    }
    if (entry.command != Command::Inspect && entry.command != Command::List) {
        addBatchOptions(sub, invocation);
    }
    if (entry.command == Command::Restore) {
        sub.add_flag("--firmware", invocation.restoreFirmware,
                     "Also write the backup's flash back, through update and its checks");
        sub.add_flag("--force", invocation.force,
                     "Restore onto an instrument with another serial than the backup's");
    }
    if (entry.command == Command::Read) {
        sub.add_flag("--bin", invocation.readBinary,
                     "Write the bytes as they are instead of Intel HEX");
        sub.add_option("--range", invocation.range,
                       "Read LEN bytes from START (decimal or 0x hexadecimal) instead of "
                       "the whole flash")
            ->type_name("START:LEN");
    }
    if (entry.command == Command::Identify) {
        sub.add_option("--releases", invocation.releases,
                       "Compare the flash, 4 KiB block by block, with every Intel HEX file in "
                       "DIR whose name holds the kind's key")
            ->type_name("DIR");
    }
    if (entry.command == Command::Inspect) {
        sub.add_option("--bin", invocation.binOut,
                       "Write the image from the lowest to the highest loaded address, "
                       "0xFF where nothing was loaded, to this raw binary file");
    }
}

// Help, version and refusals become the message; a parse that succeeds leaves it empty.
bool parseInto(CLI::App& app, int argc, const char* const* argv, ParsedCommandLine& parsed) {
    try {
        app.parse(argc, argv);
        return true;
    } catch (const CLI::CallForHelp&) {
        parsed.message = app.help();
    } catch (const CLI::CallForAllHelp&) {
        parsed.message = app.help("", CLI::AppFormatMode::All);
    } catch (const CLI::CallForVersion&) {
        parsed.message = versionLine() + "\n";
    } catch (const CLI::ParseError& error) {
        parsed.exitCode = 2;
        parsed.message = describeError(app, error) + " (see orvanta-cli --help)";
    }
    return false;
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    CLI::App app{
        "Finds Orvanta instruments, updates their firmware and saves and loads their "
        "presets, banks and wavetables.",
        "orvanta-cli"};
    app.set_version_flag("--version", versionLine());
    app.require_subcommand(1);
    app.fallthrough();

    Invocation invocation;
    std::string simulate;
    CLI::Option* simulateOption = addSharedOptions(app, invocation, simulate);
    for (const CommandEntry& entry : kCommands) {
        CLI::App* sub = app.add_subcommand(entry.name, entry.description);
        sub->callback([&invocation, command = entry.command] { invocation.command = command; });
        addCommandOptions(*sub, entry, invocation);
    }
    // The help of every command at once, from which the manual page is made.
    app.set_help_all_flag("--help-all", "Print the help of every command and exit");
    listSharedOptionsInCommandHelp(app);

    ParsedCommandLine parsed;
    for (int i = 1; i < argc; ++i) {
        parsed.json = parsed.json || std::string_view(argv[i]) == "--json";
    }
    if (!parseInto(app, argc, argv, parsed)) {
        return parsed;
    }
    if (simulateOption->count() > 0) {
        invocation.simulate = simulate;
    }
    invocation.commandLine.assign(argv, argv + argc);
    parsed.invocation = std::move(invocation);
    return parsed;
}

}  // namespace orvanta::cli
