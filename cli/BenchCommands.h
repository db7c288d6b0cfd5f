#pragma once
// reset, erase, read and verify on the command line: the checks of their arguments before any
// device is touched, and the request the core's bench operations take.
#include <optional>
#include <string>

#include "app/BenchOperations.h"
#include "cli/CommandLine.h"

namespace orvanta {
struct DeviceKind;
}

namespace orvanta::cli {

// The bench task of a command-line command; nothing for the others.
std::optional<HandlerTask> benchCommandOf(Command command);

// START:LEN, each decimal or 0x hexadecimal, LEN above 0; nothing when malformed.
struct FlashRange {
    uint32_t start = 0;
    uint32_t length = 0;
};
std::optional<FlashRange> parseFlashRange(const std::string& text);

// What is wrong with a bench command for this kind (a bootloader that cannot do it, a range
// beyond its flash), as one line for standard error; nothing when it may run.
std::optional<std::string> checkBenchChoices(const DeviceKind& kind, const Invocation& invocation);

// read -: the flash goes to standard output instead of a file.
inline bool readsToStandardOutput(const Invocation& invocation) {
    return invocation.command == Command::Read && invocation.file == "-";
}

// The request for the core; file is the command's FILE made absolute.
BenchRequest benchRequest(const Invocation& invocation, const std::string& file);

}  // namespace orvanta::cli
