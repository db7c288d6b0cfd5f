/*
 * Describes a backup as data: which files a kind yields, what the folder is called, and how the
 * manifest becomes JSON text and is read back. manifestText and parseManifest share their keys, so
 * a key changed in one must change in the other. Reading gives either a whole manifest or a
 * problem text, never a partly filled manifest. Roles are written as the names in one table, which
 * serves both directions.
 */
#include "app/BackupParts.h"

#include <nlohmann/json.hpp>

#include "app/KindOffers.h"
#include "app/LedgerRow.h"
#include "devices/DeviceKind.h"

namespace orvanta {
namespace {

bool plainNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '+';
}

// A file name the manifest may give: one part, inside the folder.
bool plainFileName(const std::string& name) {
    // The dot is a plain character, so "." and ".." would pass the loop below and have to be
    // refused here. The manifest may not list itself. "../bank-a.orvanta" is left to the loop,
    // which stops at the slash.
    if (name.empty() || name == "." || name == ".." || name == kManifestName) {
        return false;
    }
    for (char c : name) {
        if (!plainNameCharacter(c)) {
            return false;
        }
    }
    return true;
}

// A new role needs its row here; without one, backupRoleName gives an empty string.
constexpr struct {
    BackupRole role;
    const char* name;
} kRoles[] = {{BackupRole::Presets, "presets"},
              {BackupRole::BankA, "bank-a"},
              {BackupRole::BankB, "bank-b"},
              {BackupRole::Flash, "flash"}};

}  // namespace

const char* backupRoleName(BackupRole role) {
    for (const auto& entry : kRoles) {
        if (entry.role == role) {
            return entry.name;
        }
    }
    return "";
}

// parseManifest keeps a role as text without looking it up, so an unknown one comes to light only
// here, as nullopt.
std::optional<BackupRole> backupRoleNamed(std::string_view name) {
    for (const auto& entry : kRoles) {
        if (name == entry.name) {
            return entry.role;
        }
    }
    return std::nullopt;
}

std::vector<BackupPart> backupParts(const DeviceKind& kind) {
    std::vector<BackupPart> parts;
    // Banks go before presets: a kind that offers both gets its two bank files and no presets
    // file.
    if (kindOffers(kind, HandlerTask::LoadBankB) == Offer::Yes) {
        parts.push_back({BackupRole::BankA, "bank-a.orvanta"});
        parts.push_back({BackupRole::BankB, "bank-b.orvanta"});
    } else if (kindOffers(kind, HandlerTask::LoadPresets) == Offer::Yes) {
        parts.push_back({BackupRole::Presets, "presets.orvanta"});
    }
    // Flash has to stay last: reading it leaves the instrument in its bootloader, where
    // BackupOperation refuses to fetch presets.
    if (kindOffers(kind, HandlerTask::Read) == Offer::Yes) {
        parts.push_back({BackupRole::Flash, std::string(kind.key) + "-flash.hex"});
    }
    return parts;
}

std::string backupFolderName(const DeviceKind& kind, const std::string& serial,
                             std::chrono::system_clock::time_point time) {
    std::string name = std::string(kind.key) + "-";
    if (serial.empty()) {
        name += "unknown";
    }
    for (char c : serial) {
        // The dot is replaced as well, though file names may have it: a serial "A.B/1" becomes
        // "A_B_1".
        name += plainNameCharacter(c) && c != '.' ? c : '_';
    }
    // "2026-12-31T23:59:58.123Z" as "20261231T235958Z".
    std::string stamp;
    for (char c : utcTimeText(time).substr(0, 19)) {
        if (c != '-' && c != ':') {
            stamp += c;
        }
    }
    stamp += 'Z';
    return name + "-" + stamp;
}

std::string manifestText(const BackupManifest& manifest) {
    // Starts as an array so that an empty list is written as [] and not as null, which
    // parseManifest would refuse.
    nlohmann::json files = nlohmann::json::array();
    for (const BackupManifest::File& file : manifest.files) {
        files.push_back({{"role", file.role},
                         {"name", file.name},
                         {"size", file.size},
                         {"sha256", file.sha256}});
    }
    const nlohmann::json document = {
        {"format", manifest.format},
        {"tool_version", manifest.toolVersion},
        {"time", manifest.time},
        {"kind", manifest.kindName},
        {"kind_key", manifest.kindKey},
        {"serial", manifest.serial},
        {"port", manifest.port},
        {"bootloader_version", manifest.bootloaderVersion.empty()
                                   ? nlohmann::json(nullptr)
                                   : nlohmann::json(manifest.bootloaderVersion)},
        {"files", files},
    };
    // Bytes that are not valid UTF-8 become replacement characters; the default handler would
    // throw instead.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

ManifestReading parseManifest(std::string_view text) {
    // With exceptions turned off, broken JSON comes back as a discarded value, which is no object
    // and so fails the first check.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    ManifestReading reading;
    if (!document.is_object() || !document.contains("format") ||
        !document["format"].is_number_integer()) {
        reading.problem = "not a backup manifest";
        return reading;
    }
    BackupManifest manifest;
    manifest.format = document["format"].get<int>();
    if (manifest.format > kBackupFormat || manifest.format < 1) {
        reading.problem = "a backup of a newer format (" + std::to_string(manifest.format) +
                          "), written by a newer Orvanta Tool";
        return reading;
    }
    // A missing field, a null or a value of another type reads as an empty string, which is how a
    // null bootloader version comes back as not known. Of the fields read this way, only the
    // kind's key is required.
    const auto text_of = [&](const char* key) {
        return document.contains(key) && document[key].is_string()
                   ? document[key].get<std::string>()
                   : std::string();
    };
    manifest.toolVersion = text_of("tool_version");
    manifest.time = text_of("time");
    manifest.kindName = text_of("kind");
    manifest.kindKey = text_of("kind_key");
    manifest.serial = text_of("serial");
    manifest.port = text_of("port");
    manifest.bootloaderVersion = text_of("bootloader_version");
    if (manifest.kindKey.empty() || !document.contains("files") || !document["files"].is_array()) {
        reading.problem = "a manifest without its kind or its files";
        return reading;
    }
    for (const nlohmann::json& entry : document["files"]) {
        BackupManifest::File file;
        // The size must be an unsigned integer, so -1 and 12.5 are both refused. One bad entry
        // rejects the whole manifest.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
            !entry.contains("role") || !entry["role"].is_string() || !entry.contains("size") ||
            !entry["size"].is_number_unsigned() || !entry.contains("sha256") ||
            !entry["sha256"].is_string()) {
            reading.problem = "a manifest entry without its role, name, size or SHA-256";
            return reading;
        }
        file.role = entry["role"].get<std::string>();
        file.name = entry["name"].get<std::string>();
        file.size = entry["size"].get<uint64_t>();
        file.sha256 = entry["sha256"].get<std::string>();
        if (!plainFileName(file.name)) {
            reading.problem = "a manifest naming a file outside its folder: " + file.name;
            return reading;
        }
        manifest.files.push_back(std::move(file));
    }
    reading.manifest = std::move(manifest);
    return reading;
}

}  // namespace orvanta
