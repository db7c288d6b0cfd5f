/*
 * Turns one command-line item into a catalogue index and a start mode. parseInstrument splits the
 * item, has findKind look up the part before the colon, then checks the state against that kind's
 * features. Both return nothing on failure and write message only then.
 */
#include "sim/uhid/InstrumentList.h"

#include <algorithm>
#include <cctype>

namespace orvanta::sim::uhid {
namespace {

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts keep negative char values away from std::tolower, where they are undefined.
bool sameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::optional<uint32_t> findKind(const DeviceCatalogue& catalogue, std::string_view name,
                                 std::string& message) {
    std::vector<uint32_t> byKey;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        // A display name wins at once, even if earlier kinds matched by key; keys are collected to
        // the end, since a shared key must be refused.
        if (sameText(name, kind.displayName)) {
            return i;
        }
        if (sameText(name, kind.key)) {
            byKey.push_back(i);
        }
    }
    if (byKey.size() == 1) {
        return byKey.front();
    }
    message = byKey.empty() ? "unknown instrument kind '" + std::string(name) + "'"
                            : "'" + std::string(name) + "' names more than one kind";
    return std::nullopt;
}

std::optional<InstrumentChoice> parseInstrument(const DeviceCatalogue& catalogue,
                                                std::string_view item, std::string& message) {
    const auto colon = item.find(':');
    // A missing state and an empty one, as in "KIND:", both mean running.
    const std::string_view state = colon == std::string_view::npos ? "" : item.substr(colon + 1);
    const auto kind = findKind(catalogue, item.substr(0, colon), message);
    if (!kind) {
        return std::nullopt;
    }
    InstrumentChoice choice{*kind, InstrumentMode::Running};
    if (state.empty() || sameText(state, "running")) {
        return choice;
    }
    if (sameText(state, "halfkay") || sameText(state, "kboot")) {
        const DeviceKind& k = catalogue.kindAt(*kind);
        const bool halfKay = sameText(state, "halfkay");
        if (!k.has(halfKay ? DeviceKind::FeatureHalfKay : DeviceKind::FeatureKboot)) {
            message = std::string(k.displayName) + " has no " + std::string(state) + " bootloader";
            return std::nullopt;
        }
        choice.mode = halfKay ? InstrumentMode::HalfKay : InstrumentMode::Kboot;
        return choice;
    }
    message = "unknown state '" + std::string(state) + "' (running, halfkay or kboot)";
    return std::nullopt;
}

}  // namespace orvanta::sim::uhid
