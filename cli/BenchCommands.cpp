#include "cli/BenchCommands.h"

#include <cerrno>
#include <cstdlib>

#include "devices/DeviceKind.h"

namespace orvanta::cli {
namespace {

std::optional<uint32_t> parseNumber(const std::string& text) {
    if (text.empty() || text.front() == '-' || text.front() == '+' || text.front() == ' ') {
        return std::nullopt;
    }
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || end == nullptr || *end != '\0' || value > 0xFFFFFFFFull) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

}  // namespace

std::optional<BenchCommand> benchCommandOf(Command command) {
    switch (command) {
        case Command::Reset:
            return BenchCommand::Reset;
        case Command::Erase:
            return BenchCommand::Erase;
        case Command::Read:
            return BenchCommand::Read;
        case Command::Verify:
            return BenchCommand::Verify;
        default:
            return std::nullopt;
    }
}

std::optional<FlashRange> parseFlashRange(const std::string& text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos) {
        return std::nullopt;
    }
    const auto start = parseNumber(text.substr(0, colon));
    const auto length = parseNumber(text.substr(colon + 1));
    if (!start || !length || *length == 0) {
        return std::nullopt;
    }
    return FlashRange{*start, *length};
}

std::optional<std::string> checkBenchChoices(const DeviceKind& kind, const Invocation& invocation) {
    const std::optional<BenchCommand> command = benchCommandOf(invocation.command);
    if (!command) {
        return std::nullopt;
    }
    const std::string name = kind.displayName;
    if (!benchCommandOffered(*command, kind)) {
        const char* what = *command == BenchCommand::Erase ? "erase its flash" : "read its flash";
        return std::string(*command == BenchCommand::Erase  ? "erase"
                           : *command == BenchCommand::Read ? "read"
                                                            : "verify") +
               ": the " + name + "'s HalfKay bootloader cannot " + what +
               " (only a KBOOT bootloader can)";
    }
    if (!invocation.range.empty()) {
        const std::optional<FlashRange> range = parseFlashRange(invocation.range);
        if (!range) {
            return "--range " + invocation.range +
                   ": give START:LEN, each decimal or 0x hexadecimal, LEN above 0";
        }
        if (static_cast<uint64_t>(range->start) + range->length > kind.flashSize) {
            return "--range " + invocation.range + ": beyond the " + name + "'s flash of " +
                   std::to_string(kind.flashSize) + " bytes";
        }
    }
    return std::nullopt;
}

BenchRequest benchRequest(const Invocation& invocation, const std::string& file) {
    BenchRequest request;
    request.command = benchCommandOf(invocation.command).value_or(BenchCommand::Reset);
    request.file = file;
    request.binary = invocation.readBinary;
    if (const auto range = parseFlashRange(invocation.range)) {
        request.start = range->start;
        request.length = range->length;
    }
    request.serial = invocation.serial;
    if (invocation.waitSeconds) {
        request.bootloaderWaitMs = *invocation.waitSeconds * 1000;
    }
    return request;
}

}  // namespace orvanta::cli
