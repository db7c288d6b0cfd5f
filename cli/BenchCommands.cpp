#include "cli/BenchCommands.h"

#include <cerrno>
#include <cstdlib>

#include "app/KindOffers.h"
#include "cli/Operations.h"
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

std::optional<HandlerTask> benchCommandOf(Command command) {
    const Operation* operation = operationOf(command);
    if (operation == nullptr || !isBenchTask(operation->task)) {
        return std::nullopt;
    }
    return operation->task;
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
    const std::optional<HandlerTask> command = benchCommandOf(invocation.command);
    if (!command) {
        return std::nullopt;
    }
    const std::string name = kind.displayName;
    const char* cannot = bootloaderThatCannotRead(kind);
    if (kindOffers(kind, *command) == Offer::NotByBootloader && cannot != nullptr) {
        const bool erase = *command == HandlerTask::Erase;
        return std::string(operationOf(invocation.command)->name) + ": the " + name + "'s " +
               cannot + " bootloader cannot " + (erase ? "erase its flash" : "read its flash") +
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
    request.command = benchCommandOf(invocation.command).value_or(HandlerTask::Reset);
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
