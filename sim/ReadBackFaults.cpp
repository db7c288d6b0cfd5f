#include "sim/ReadBackFaults.h"

#include <charconv>

#include "devices/DeviceCatalogue.h"
#include "devices/KindNames.h"

namespace orvanta::sim {
namespace {

ReadBackFaultParse refused(std::string error) {
    return ReadBackFaultParse{std::nullopt, std::move(error)};
}

std::optional<uint32_t> parseAddress(std::string_view text) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

ReadBackFaultParse parseReadBackFault(const DeviceCatalogue& catalogue, std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) {
        return refused("\"" + std::string(text) +
                       "\": expected KIND:read-wrong[@ADDRESS] or KIND:read-refused");
    }
    const std::string_view kindName = text.substr(0, colon);
    const KindMatch match = matchKindName(catalogue, kindName);
    if (!match.unique()) {
        return refused(kindNameProblem(catalogue, kindName, match));
    }
    const uint32_t index = match.indexes.front();
    const DeviceKind& kind = catalogue.kindAt(index);
    if (!kind.has(DeviceKind::FeatureKboot)) {
        return refused(std::string(kind.displayName) + " has no KBOOT bootloader to read back");
    }
    std::string_view fault = text.substr(colon + 1);
    std::string_view address;
    if (const std::size_t at = fault.find('@'); at != std::string_view::npos) {
        address = fault.substr(at + 1);
        fault = fault.substr(0, at);
    }
    ReadBackFault result;
    if (fault == "read-refused" && address.empty()) {
        result.kind = ReadBackFault::Refused;
    } else if (fault == "read-wrong") {
        result.kind = ReadBackFault::WrongData;
        if (!address.empty()) {
            const std::optional<uint32_t> parsed = parseAddress(address);
            if (!parsed) {
                return refused("\"" + std::string(address) + "\" is not an address");
            }
            result.address = *parsed;
        }
    } else {
        return refused("unknown fault \"" + std::string(text.substr(colon + 1)) +
                       "\"; expected read-wrong[@ADDRESS] or read-refused");
    }
    return ReadBackFaultParse{NamedReadBackFault{index, result}, {}};
}

}  // namespace orvanta::sim
