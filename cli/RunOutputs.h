#pragma once
// Where one run's texts go, and what it records for its final report; shared by the steps of
// a run.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/HandlerOutcome.h"
#include "app/OutcomeTable.h"
#include "cli/CommandLine.h"
#include "cli/HidTrace.h"
#include "cli/JsonReport.h"
#include "cli/RunRecorder.h"
#include "cli/TransferBytes.h"
#include "devices/HidBackend.h"

namespace orvanta::cli {

inline constexpr int kExitSuccess = kSucceededExitStatus;
inline constexpr int kExitFailure = kFailedExitStatus;
inline constexpr int kExitBadArguments = 2;

struct Outputs {
    Outputs(const Invocation& ofInvocation, std::ostream& statusLines, std::ostream& standardOut,
            std::ostream& standardErr, std::ostream* textBar, RunRecorder& runRecorder,
            HidTrace* hidTrace, TransferBytes& transferBytes)
        : invocation(ofInvocation),
          status(statusLines),
          out(standardOut),
          err(standardErr),
          bar(textBar),
          recorder(runRecorder),
          trace(hidTrace),
          bytes(transferBytes) {}

    const Invocation& invocation;
    std::ostream& status;  // the status lines: out, or nowhere for --quiet and --json
    std::ostream& out;
    std::ostream& err;
    std::ostream* bar;  // the text bar, or null
    // read -: standard output, which then carries only the flash (out is standard error).
    std::ostream* data = nullptr;
    RunRecorder& recorder;
    HidTrace* trace;       // null without --trace
    TransferBytes& bytes;  // what the transfer moved, for the bar
    std::vector<ListedDevice> listed;
    std::optional<HidDeviceInfo> device;  // the one the command works with, when known
    std::string refusal;                  // for exit status 2: what was wrong
    bool explained = false;               // the failure has had its line on standard error
    // What the command's handler came to; nothing when the run ended before it.
    std::optional<HandlerOutcome> outcome;
    // What the handler noted beside its outcome, in order.
    std::vector<HandlerNote> notes;
    // The KBOOT bootloader's current version, when the command asked it ("KBOOT 2.8.0").
    std::optional<std::string> bootloaderVersion;
    // update and verify: the firmware file's bytes as the image was read from them.
    struct FileRead {
        uint64_t size = 0;
        std::string sha256;
    };
    std::optional<FileRead> firmwareRead;
    // identify, once the flash was read: for the JSON report.
    std::optional<nlohmann::json> identification;
};

}  // namespace orvanta::cli
