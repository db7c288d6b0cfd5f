#pragma once
// Which kind a person means by a name typed on a command line: a display name in any case
// ("Nimbus", "dyad 2", "Dyad-2") or a key that names one kind only ("loom", not "dyad").
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

class DeviceCatalogue;
struct DeviceKind;

struct KindMatch {
    // The kinds the name fits, in catalogue order.
    std::vector<uint32_t> indexes;
    bool unique() const { return indexes.size() == 1; }
};

// A display name matches ignoring case, and ignoring spaces, '-' and '_' (so "dyad2" and
// "Dyad-2" name "Dyad 2"); a display-name match wins over a key match.
KindMatch matchKindName(const DeviceCatalogue& catalogue, std::string_view name);

// One line saying why the name does not name exactly one kind, listing what it could mean.
std::string kindNameProblem(const DeviceCatalogue& catalogue, std::string_view name,
                            const KindMatch& match);

// The display name in lower case with spaces turned into '-' ("dyad-2"): unique per kind,
// safe in file names.
std::string kindSlug(const DeviceKind& kind);

}  // namespace orvanta
