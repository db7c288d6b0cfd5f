/*
 * Turns a command line's list of instruments into entries ready to build, or into one line saying
 * what is wrong. Each item is cut at its separators and its kind, serial and state are checked;
 * the first problem ends the parse. Serials are then made up where none was given, and only the
 * completed list is searched for duplicates. The separate KIND:K parser resolves its kind through
 * the same lookup.
 */
#include "sim/SimulationList.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "devices/DeviceCatalogue.h"
#include "devices/KindNames.h"

namespace orvanta::sim {
namespace {

// Compares with the words modeName returns, so reading and printing a mode stay in step. The match
// is exact, including case, and a new mode has to be added to this list to be accepted.
std::optional<InstrumentMode> modeNamed(std::string_view name) {
    for (InstrumentMode mode : {InstrumentMode::Running, InstrumentMode::HalfKay,
                                InstrumentMode::Kboot, InstrumentMode::Off}) {
        if (name == modeName(mode)) {
            return mode;
        }
    }
    return std::nullopt;
}

// Empty parts are kept: "a,,b" gives three parts, "a," gives two and an empty text gives one empty
// part. This is how parseSimulationList notices an empty list or a stray comma.
std::vector<std::string_view> splitOn(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// Serials become parts of file names (backups, logs) and of printed tables, so only what is
// safe there is taken.
constexpr std::size_t kLongestSerial = 64;

// Returns the end of a sentence that the caller begins with the serial, or an empty string when
// there is no problem. An empty serial passes here, so the caller tests for that first.
std::string serialProblem(std::string_view serial) {
    if (serial.size() > kLongestSerial) {
        return "is longer than " + std::to_string(kLongestSerial) + " bytes";
    }
    if (serial == "." || serial == "..") {
        return "cannot be . or ..";
    }
    for (const char c : serial) {
        // Bytes from 0x80 up are refused whether char is signed or not: they are either negative,
        // so below 0x20, or above 0x7e. A space is accepted.
        if (c < 0x20 || c > 0x7e) {
            return "has a character that is not printable ASCII";
        }
        if (c == '/' || c == '\\') {
            return "has a / or \\";
        }
    }
    return {};
}

std::string shownSerial(std::string_view serial) {
    std::string shown;
    for (const char c : serial) {
        if (c >= 0x20 && c <= 0x7e) {
            shown += c;
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            // Without the cast a byte such as 0xe9 could be negative and index before the start of
            // kHex. As 233 it splits into 14 and 9 and is shown as \xe9.
            const auto byte = static_cast<unsigned char>(c);
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xf];
        }
    }
    return shown;
}

SimulationListParse refused(std::string error) {
    return SimulationListParse{std::nullopt, std::move(error)};
}

}  // namespace

const char* modeName(InstrumentMode mode) {
    switch (mode) {
        case InstrumentMode::Running:
            return "running";
        case InstrumentMode::HalfKay:
            return "halfkay";
        case InstrumentMode::Kboot:
            return "kboot";
        case InstrumentMode::Off:
            return "off";
    }
    return "";
}

SimulationListParse parseSimulationList(const DeviceCatalogue& catalogue, std::string_view text) {
    const std::string whole(text);
    SimulationList list;
    for (std::string_view item : splitOn(text, ',')) {
        if (item.empty()) {
            return refused("empty item in simulation list \"" + whole +
                           "\"; expected KIND[@SERIAL][:STATE],...");
        }
        // The colon is looked for first and the '@' only before it: "KIND@A1:off" gives the kind
        // "KIND", the serial "A1" and the state "off". A serial therefore cannot hold a colon or a
        // comma, but may hold a further '@'. Where a separator is missing, npos makes substr take
        // everything.
        const std::size_t colon = item.find(':');
        const std::string_view named = item.substr(0, colon);
        const std::size_t at = named.find('@');
        const std::string_view kindName = named.substr(0, at);
        const KindMatch match = matchKindName(catalogue, kindName);
        // Taking the first index below relies on exactly one kind having matched.
        if (!match.unique()) {
            return refused(kindNameProblem(catalogue, kindName, match));
        }
        const uint32_t index = match.indexes.front();
        const DeviceKind& kind = catalogue.kindAt(index);

        std::string serial;
        if (at != std::string_view::npos) {
            serial = std::string(named.substr(at + 1));
            // An '@' with nothing after it is an error, not a request for a made-up serial;
            // leaving out the '@' is what asks for one.
            if (serial.empty()) {
                return refused("empty serial for " + std::string(kind.displayName) +
                               "; expected KIND@SERIAL");
            }
            const std::string problem = serialProblem(serial);
            if (!problem.empty()) {
                // The serial is escaped because it may hold the very control characters it is
                // refused for, and a line break would split the one-line error.
                return refused("serial \"" + shownSerial(serial) + "\" for " +
                               std::string(kind.displayName) + " " + problem +
                               "; a serial is printable ASCII, at most " +
                               std::to_string(kLongestSerial) + " bytes, without / or \\");
            }
        }
        InstrumentMode mode = InstrumentMode::Running;
        if (colon != std::string_view::npos) {
            const std::string stateName(item.substr(colon + 1));
            // With nothing after the colon the name is empty, which equals no mode's word, so
            // "KIND:" is refused too.
            const std::optional<InstrumentMode> state = modeNamed(stateName);
            if (!state) {
                return refused("unknown state \"" + stateName + "\" for " + kind.displayName +
                               "; expected running, halfkay, kboot or off");
            }
            mode = *state;
        }
        if (mode == InstrumentMode::HalfKay && !kind.has(DeviceKind::FeatureHalfKay)) {
            return refused(std::string(kind.displayName) + " has no HalfKay bootloader");
        }
        if (mode == InstrumentMode::Kboot && !kind.has(DeviceKind::FeatureKboot)) {
            return refused(std::string(kind.displayName) + " has no KBOOT bootloader");
        }
        // A serial still empty here marks the entry for the next pass, which fills it in.
        list.instruments.push_back({index, mode, std::move(serial)});
    }
    // Made-up serials are given once every explicit one is known, so that they cannot repeat
    // one of those.
    std::vector<int> taken(catalogue.size(), 0);
    for (SimulatedEntry& entry : list.instruments) {
        const DeviceKind& kind = catalogue.kindAt(entry.kindIndex);
        if (entry.serial.empty()) {
            do {
                // The count includes the entry itself, so only more than 1 is a clash. If
                // "DYAD20001" was given explicitly, the first entry of that kind without a serial
                // tries 1, clashes and takes "DYAD20002"; the next one goes on from 3. The counter
                // is kept per kind and only grows, so the loop ends.
                entry.serial = madeUpSerial(kind, ++taken[entry.kindIndex]);
            } while (std::count_if(list.instruments.begin(), list.instruments.end(),
                                   [&](const SimulatedEntry& e) {
                                       return e.kindIndex == entry.kindIndex &&
                                              e.serial == entry.serial;
                                   }) > 1);
        }
    }
    // Made-up serials already avoid the others of their kind, so what this finds is an explicit
    // serial given twice. Each pair is compared once, and different kinds may share a serial.
    for (std::size_t n = 0; n < list.instruments.size(); ++n) {
        const SimulatedEntry& entry = list.instruments[n];
        for (std::size_t m = 0; m < n; ++m) {
            if (list.instruments[m].kindIndex == entry.kindIndex &&
                list.instruments[m].serial == entry.serial) {
                return refused(std::string(catalogue.kindAt(entry.kindIndex).displayName) +
                               " with serial " + entry.serial +
                               " is named twice in the simulation list");
            }
        }
    }
    return SimulationListParse{std::move(list), {}};
}

// The error text is written only on failure; on success the caller's string is left as it was.
std::optional<std::pair<uint32_t, int64_t>> parseKindNumber(const DeviceCatalogue& catalogue,
                                                            const std::string& text,
                                                            std::string& error) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos) {
        error = "expected KIND:K";
        return std::nullopt;
    }
    const std::string name = text.substr(0, colon);
    const auto match = matchKindName(catalogue, name);
    if (!match.unique()) {
        error = kindNameProblem(catalogue, name, match);
        return std::nullopt;
    }
    char* end = nullptr;
    const long long k = std::strtoll(text.c_str() + colon + 1, &end, 10);
    // The first test catches a missing number, the second any text after it: "KIND:12" gives 12,
    // while "KIND:" and "KIND:5x" are refused.
    if (end == text.c_str() + colon + 1 || *end != '\0' || k < 0) {
        error = "K must be a number from 0";
        return std::nullopt;
    }
    return std::pair<uint32_t, int64_t>{match.indexes.front(), k};
}

}  // namespace orvanta::sim
