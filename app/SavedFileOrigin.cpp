#include "app/SavedFileOrigin.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>
#include <vector>

#include "files/FileSystem.h"
#include "files/ReplacingFile.h"

namespace orvanta {
namespace {

// The object's member names: what other programs read.
constexpr const char* kFormatKey = "format";
constexpr const char* kKindKey = "kind";
constexpr const char* kKindKeyKey = "kind_key";
constexpr const char* kSerialKey = "serial";
constexpr const char* kPortKey = "port";
constexpr const char* kUtcTimeKey = "utc_time";
constexpr const char* kToolVersionKey = "tool_version";
constexpr const char* kSha256Key = "sha256";
constexpr const char* kSizeKey = "size";

std::string sidecarText(const SavedFileOrigin& origin) {
    const nlohmann::ordered_json document = {{kFormatKey, kSidecarFormat},
                                             {kKindKey, origin.kindName},
                                             {kKindKeyKey, origin.kindKey},
                                             {kSerialKey, origin.serial},
                                             {kPortKey, origin.port},
                                             {kUtcTimeKey, origin.utcTime},
                                             {kToolVersionKey, origin.toolVersion},
                                             {kSha256Key, origin.sha256},
                                             {kSizeKey, origin.size}};
    // A serial from the device may hold bytes that are not UTF-8: they become U+FFFD.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// The whole file, or why not: nothing and errno for a file that cannot be opened.
std::optional<std::string> readSmallFile(const std::string& path, std::string& problem) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(files::openRegularFile(path.c_str()),
                                                             &std::fclose);
    if (!in) {
        if (errno != ENOENT) {
            problem = "cannot be read (" + std::string(std::strerror(errno)) + ")";
        }
        return std::nullopt;
    }
    std::string text;
    std::vector<char> buffer(4096);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
        text.append(buffer.data(), got);
        if (static_cast<long>(text.size()) > kSidecarMaxBytes) {
            problem = "is too large to be a sidecar";
            return std::nullopt;
        }
    }
    if (std::ferror(in.get()) != 0) {
        problem = "cannot be read to its end";
        return std::nullopt;
    }
    return text;
}

bool takeText(const nlohmann::json& document, const char* key, std::string& into) {
    const auto found = document.find(key);
    if (found == document.end() || !found->is_string()) {
        return false;
    }
    into = found->get<std::string>();
    return true;
}

// The origin the object holds; the missing or mistyped member otherwise.
std::optional<SavedFileOrigin> originOf(const nlohmann::json& document, std::string& problem) {
    const auto format = document.find(kFormatKey);
    if (format == document.end() || !format->is_number_integer()) {
        problem = "has no format number";
        return std::nullopt;
    }
    if (format->get<long long>() < 1 || format->get<long long>() > kSidecarFormat) {
        problem = "has format " + format->dump() + ", which this tool does not read";
        return std::nullopt;
    }
    SavedFileOrigin origin;
    const struct {
        const char* key;
        std::string& into;
    } texts[] = {
        {kKindKey, origin.kindName},   {kKindKeyKey, origin.kindKey},
        {kSerialKey, origin.serial},   {kPortKey, origin.port},
        {kUtcTimeKey, origin.utcTime}, {kToolVersionKey, origin.toolVersion},
        {kSha256Key, origin.sha256},
    };
    for (const auto& text : texts) {
        if (!takeText(document, text.key, text.into)) {
            problem = std::string("has no text \"") + text.key + "\"";
            return std::nullopt;
        }
    }
    const auto size = document.find(kSizeKey);
    if (size == document.end() || !size->is_number_unsigned()) {
        problem = "has no size";
        return std::nullopt;
    }
    origin.size = size->get<uint64_t>();
    if (origin.kindName.empty()) {
        problem = "names no kind";
        return std::nullopt;
    }
    return origin;
}

}  // namespace

std::string sidecarPath(const std::string& savedFile) {
    return savedFile + ".json";
}

std::optional<std::string> writeSidecar(const std::string& savedFile,
                                        const SavedFileOrigin& origin) {
    const std::string path = sidecarPath(savedFile);
    const std::string text = sidecarText(origin);
    files::ReplacingFile file;
    if (!file.create(path)) {
        return path + " could not be created";
    }
    if (!file.append(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size())) ||
        !file.commit()) {
        file.discard();
        return path + " could not be written";
    }
    return std::nullopt;
}

SidecarReading readSidecar(const std::string& savedFile) {
    const std::string path = sidecarPath(savedFile);
    SidecarReading reading;
    std::string problem;
    const std::optional<std::string> text = readSmallFile(path, problem);
    if (text) {
        const nlohmann::json document = nlohmann::json::parse(*text, nullptr, false);
        if (document.is_discarded() || !document.is_object()) {
            problem = "is not a JSON object";
        } else {
            reading.origin = originOf(document, problem);
        }
    }
    if (!problem.empty()) {
        reading.problem = path + " " + problem;
    }
    return reading;
}

}  // namespace orvanta
