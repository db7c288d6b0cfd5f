#include "cli/BatchPlan.h"

#include <string_view>

namespace orvanta::cli {
namespace {

constexpr std::string_view kSerialField = "{serial}";
constexpr std::string_view kPortField = "{port}";
constexpr std::string_view kKindField = "{kind}";

bool names(const std::string& text, std::string_view field) {
    return text.find(field) != std::string::npos;
}

// Names each instrument's file apart.
bool namesEachApart(const std::string& pattern) {
    return names(pattern, kSerialField) || names(pattern, kPortField);
}

bool safeInName(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '+';
}

std::string asNamePart(const std::string& value) {
    if (value.empty()) {
        return "unknown";
    }
    std::string part;
    for (char c : value) {
        part += safeInName(c) ? c : '_';
    }
    // "." and ".." alone would name a folder.
    if (part.find_first_not_of('.') == std::string::npos) {
        part.assign(part.size(), '_');
    }
    return part;
}

void replaceAll(std::string& text, std::string_view field, const std::string& value) {
    for (std::size_t at = text.find(field); at != std::string::npos;
         at = text.find(field, at + value.size())) {
        text.replace(at, field.size(), value);
    }
}

}  // namespace

std::vector<std::string> listedNames(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (comma > start) {
            items.push_back(list.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return items;
}

bool asksForMany(const Invocation& invocation) {
    return invocation.all || invocation.watch || invocation.jobs || !invocation.ledger.empty() ||
           invocation.skipDone || invocation.count || invocation.stopOnFailure ||
           invocation.serial.find(',') != std::string::npos ||
           invocation.port.find(',') != std::string::npos;
}

bool writesFilePerInstrument(Command command) {
    return command == Command::Save || command == Command::SaveBankB || command == Command::Read;
}

std::optional<std::string> checkManyChoices(const Invocation& invocation) {
    const int namings = (invocation.all ? 1 : 0) + (invocation.watch ? 1 : 0) +
                        (invocation.serial.empty() ? 0 : 1) + (invocation.port.empty() ? 0 : 1) +
                        (invocation.path.empty() ? 0 : 1);
    if (namings > 1) {
        return std::string(
            "--all, --watch, --serial, --port and --path each choose the "
            "instruments; give one of them");
    }
    if (invocation.skipDone && invocation.ledger.empty()) {
        return std::string("--skip-done needs --ledger FILE, where the instruments done are");
    }
    if (invocation.count && !invocation.watch) {
        return std::string("--count needs --watch");
    }
    if (invocation.waitSeconds && invocation.watch) {
        return std::string("--watch waits by itself; leave out --wait");
    }
    const bool several = invocation.all || invocation.watch ||
                         listedNames(invocation.serial).size() > 1 ||
                         listedNames(invocation.port).size() > 1;
    if (several && writesFilePerInstrument(invocation.command) &&
        !namesEachApart(invocation.file)) {
        return invocation.file +
               ": every instrument would write this one file; put {serial} or {port} in its "
               "name";
    }
    if (invocation.command == Command::Read && invocation.file == "-") {
        return std::string(
            "read -: standard output carries one instrument's flash, not a run on many; give a "
            "file name");
    }
    if (several && invocation.trace == "-") {
        return std::string(
            "--trace -: the traces of several instruments would mix; give a "
            "file name with {serial} or {port}");
    }
    if (several && !invocation.trace.empty() && !namesEachApart(invocation.trace)) {
        return "--trace " + invocation.trace +
               ": every instrument would write this one trace; put {serial} or {port} in its "
               "name";
    }
    return std::nullopt;
}

std::string fillPlaceholders(const std::string& pattern, const HidDeviceInfo& device,
                             const std::string& kindKey) {
    std::string text = pattern;
    replaceAll(text, kSerialField, asNamePart(device.serialNumber));
    replaceAll(text, kPortField, asNamePart(device.port));
    replaceAll(text, kKindField, asNamePart(kindKey));
    return text;
}

Invocation invocationFor(const Invocation& many, const HidDeviceInfo& device,
                         const std::string& kindKey, bool serialIsUnique) {
    Invocation one = many;
    one.all = false;
    one.watch = false;
    one.jobs.reset();
    one.ledger.clear();
    one.skipDone = false;
    one.count.reset();
    one.stopOnFailure = false;
    one.serial.clear();
    one.port.clear();
    one.path.clear();
    if (!device.serialNumber.empty() && serialIsUnique) {
        one.serial = device.serialNumber;
    } else if (!device.port.empty()) {
        one.port = device.port;
    } else {
        one.path = device.path;
    }
    if (writesFilePerInstrument(many.command)) {
        one.file = fillPlaceholders(many.file, device, kindKey);
    }
    if (!many.trace.empty() && many.trace != "-") {
        one.trace = fillPlaceholders(many.trace, device, kindKey);
    }
    return one;
}

}  // namespace orvanta::cli
