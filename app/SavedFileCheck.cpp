#include "app/SavedFileCheck.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/LedgerRow.h"
#include "app/MainWindow.h"
#include "devices/DeviceKind.h"
#include "devices/HidBackend.h"
#include "files/FileDigest.h"
#include "files/Utf8Paths.h"

namespace orvanta {
namespace {

std::optional<uint64_t> fileSize(const std::string& path) {
    std::error_code failed;
    const auto size = std::filesystem::file_size(pathFromUtf8(path), failed);
    if (failed) {
        return std::nullopt;
    }
    return static_cast<uint64_t>(size);
}

bool equalIgnoringCase(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// "Nimbus N1", or the kind alone when the sidecar names no serial.
std::string savedFrom(const SavedFileOrigin& origin) {
    return origin.serial.empty() ? origin.kindName : origin.kindName + " " + origin.serial;
}

}  // namespace

std::optional<SavedFileOrigin> originOfSavedFile(const std::string& savedFile,
                                                 const DeviceKind& kind,
                                                 const HidDeviceInfo& device) {
    const std::optional<std::string> sha256 = files::fileSha256Hex(savedFile);
    const std::optional<uint64_t> size = fileSize(savedFile);
    if (!sha256 || !size) {
        return std::nullopt;
    }
    const std::string version = MainWindow::kVersionText;
    return SavedFileOrigin{.kindName = kind.displayName,
                           .kindKey = kind.key,
                           .serial = device.serialNumber,
                           .port = device.port,
                           .utcTime = utcTimeText(std::chrono::system_clock::now()),
                           .toolVersion = version.substr(version.find_first_not_of('v')),
                           .sha256 = *sha256,
                           .size = *size};
}

LoadCheck checkFileToLoad(const std::string& file, const DeviceKind& kind,
                          const std::string& serial) {
    LoadCheck check;
    const SidecarReading reading = readSidecar(file);
    if (!reading.problem.empty()) {
        check.notes.push_back({NoteKind::SidecarUnreadable,
                               reading.problem + "; the file loads as one without a sidecar"});
    }
    if (!reading.origin) {
        return check;
    }
    const SavedFileOrigin& origin = *reading.origin;
    if (origin.kindName != kind.displayName) {
        check.otherKind = savedFrom(origin);
        return check;
    }
    if (!origin.serial.empty() && !serial.empty() && origin.serial != serial) {
        check.notes.push_back({NoteKind::OtherSerial, file + " was saved from " +
                                                          savedFrom(origin) + ", not from this " +
                                                          kind.displayName + " (" + serial + ")"});
    }
    const std::optional<std::string> sha256 = files::fileSha256Hex(file);
    if (sha256 && (!equalIgnoringCase(*sha256, origin.sha256) || fileSize(file) != origin.size)) {
        check.notes.push_back({NoteKind::FileChanged, file + " has changed since it was saved (" +
                                                          origin.utcTime +
                                                          "): its SHA-256 is not the one " +
                                                          sidecarPath(file) + " gives"});
    }
    return check;
}

}  // namespace orvanta
