#pragma once
// What a backup of an instrument holds and how its folder says so: the parts the kind can
// give, the folder's name, and the manifest written last, so that a folder without one is a
// backup that did not finish. Pure; any thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvanta {

struct DeviceKind;

inline constexpr int kBackupFormat = 1;
inline constexpr const char* kManifestName = "manifest.json";

enum class BackupRole { Presets, BankA, BankB, Flash };

// "presets", "bank-a", "bank-b", "flash": as the manifest names the role.
const char* backupRoleName(BackupRole role);
std::optional<BackupRole> backupRoleNamed(std::string_view name);

struct BackupPart {
    BackupRole role;
    std::string fileName;  // in the backup's folder
};

// Everything the kind can give: a Brio's presets, a Nimbus's two banks, the whole flash of a
// kind whose bootloader reads (as Intel HEX, named with the kind's key so that an update takes
// it back). Empty for a kind with none of these.
std::vector<BackupPart> backupParts(const DeviceKind& kind);

// "loom-LOOM0001-20261231T235958Z": the kind's key, the serial (characters that could change
// the path made "_"), the time in UTC.
std::string backupFolderName(const DeviceKind& kind, const std::string& serial,
                             std::chrono::system_clock::time_point time);

struct BackupManifest {
    struct File {
        std::string role;
        std::string name;
        uint64_t size = 0;
        std::string sha256;
        bool operator==(const File&) const = default;
    };
    int format = kBackupFormat;
    std::string toolVersion;
    std::string time;  // ISO 8601 in UTC
    std::string kindName;
    std::string kindKey;
    std::string serial;
    std::string port;
    std::string bootloaderVersion;  // empty where not known
    std::vector<File> files;
    bool operator==(const BackupManifest&) const = default;
};

std::string manifestText(const BackupManifest& manifest);

struct ManifestReading {
    std::optional<BackupManifest> manifest;
    std::string problem;  // why there is none
};
// Refuses text that is no manifest, one of a newer format, and a file name that is not a plain
// name in the folder.
ManifestReading parseManifest(std::string_view text);

}  // namespace orvanta
