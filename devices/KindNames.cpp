#include "devices/KindNames.h"

#include "devices/DeviceCatalogue.h"

namespace orvanta {
namespace {

char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string normalised(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c != ' ' && c != '-' && c != '_') {
            out.push_back(lowerAscii(c));
        }
    }
    return out;
}

std::string lowered(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

std::string quotedNames(const DeviceCatalogue& catalogue, const std::vector<uint32_t>& indexes) {
    std::string out;
    for (std::size_t n = 0; n < indexes.size(); ++n) {
        if (n > 0) {
            out += n + 1 == indexes.size() ? " and " : ", ";
        }
        out += '"';
        out += catalogue.kindAt(indexes[n]).displayName;
        out += '"';
    }
    return out;
}

}  // namespace

KindMatch matchKindName(const DeviceCatalogue& catalogue, std::string_view name) {
    KindMatch match;
    const std::string wanted = normalised(name);
    if (wanted.empty()) {
        return match;
    }
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (normalised(catalogue.kindAt(i).displayName) == wanted) {
            match.indexes.push_back(i);
        }
    }
    if (!match.indexes.empty()) {
        return match;
    }
    const std::string key = lowered(name);
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        if (key == catalogue.kindAt(i).key) {
            match.indexes.push_back(i);
        }
    }
    return match;
}

std::string kindNameProblem(const DeviceCatalogue& catalogue, std::string_view name,
                            const KindMatch& match) {
    if (match.indexes.size() > 1) {
        return "\"" + std::string(name) + "\" names " + std::to_string(match.indexes.size()) +
               " kinds, " + quotedNames(catalogue, match.indexes) + "; give the display name";
    }
    std::vector<uint32_t> all;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        all.push_back(i);
    }
    return "unknown instrument kind \"" + std::string(name) + "\"; the kinds are " +
           quotedNames(catalogue, all);
}

std::string kindSlug(const DeviceKind& kind) {
    std::string slug = lowered(kind.displayName);
    for (char& c : slug) {
        if (c == ' ') {
            c = '-';
        }
    }
    return slug;
}

}  // namespace orvanta
