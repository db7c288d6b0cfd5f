#pragma once
// The command line of orvanta-cli, parsed with CLI11 into one invocation.
#include <optional>
#include <string>
#include <vector>

namespace orvanta::cli {

enum class Command {
    List,
    Update,
    Save,
    SaveBankB,
    Load,
    LoadBankB,
    LoadWavetables,
    Inspect,
    Reset,
    Erase,
    Read,
    Verify,
    Backup,
    Restore,
    Identify
};

struct Invocation {
    Command command = Command::List;
    std::string file;    // the command's FILE; empty for list
    std::string binOut;  // inspect --bin OUT; empty when not given
    std::string device;  // --device NAME; empty when not given
    std::string serial;  // --serial S; empty when not given
    std::string path;    // --path P; empty when not given
    std::string port;    // --port P; empty when not given
    std::optional<std::string> simulate;
    std::string simState;                // --sim-state DIR; empty when not given
    std::vector<std::string> simFaults;  // --sim-fault KIND:FAULT, each as given
    std::string simPace;                 // --sim-pace PACE; empty when not given

    // update only
    bool verify = false;      // --verify
    bool noReset = false;     // --no-reset
    std::string backupFirst;  // --backup DIR; empty when not given

    // restore only
    bool restoreFirmware = false;    // --firmware
    bool force = false;              // --force
    std::optional<int> waitSeconds;  // --wait SECONDS (every device command)

    // read only
    bool readBinary = false;  // --bin
    std::string range;        // --range START:LEN, as given; empty for the whole flash

    // identify only
    std::string releases;  // --releases DIR; empty when not given

    // Many instruments in one run (every device command): --serial and --port may also hold
    // lists ("A1,B2").
    bool all = false;            // --all: every attached instrument of the kind
    std::optional<int> jobs;     // --jobs N: at most N at once (default: all at once)
    std::string ledger;          // --ledger FILE.csv; empty when not given
    bool skipDone = false;       // --skip-done
    bool watch = false;          // --watch
    std::optional<int> count;    // --count N (watch)
    bool stopOnFailure = false;  // --stop-on-failure

    std::vector<std::string> commandLine;  // every argument as given, the program's first
    std::string trace;   // --trace FILE, "-" for standard error; empty when not given
    bool json = false;   // --json
    bool quiet = false;  // -q, --quiet
};

struct ParsedCommandLine {
    std::optional<Invocation> invocation;
    // Without an invocation: 0 after --help or --version (message for standard output), 2 for
    // a command line that is wrong (message: one line for standard error).
    int exitCode = 0;
    std::string message;
    bool json = false;  // --json was among the arguments, so a refusal is printed as JSON too
};

ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

}  // namespace orvanta::cli
