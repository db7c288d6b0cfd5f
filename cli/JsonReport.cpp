/*
 * Builds the JSON documents for device lists, finished operations and refusals, and turns them
 * into text. Most optional values that are absent become null, so their keys can be relied on. In
 * an operation's document, identification, owner_pid and notes are the exceptions: they appear
 * only when there is something to tell.
 */
#include "cli/JsonReport.h"

namespace orvanta::cli {
namespace {

nlohmann::json orNull(const std::optional<std::string>& text) {
    return text ? nlohmann::json(*text) : nlohmann::json(nullptr);
}

// Without a default case, a compiler that checks switches over enums can point out a kind that was
// added without a name.
const char* noteName(NoteKind kind) {
    switch (kind) {
        case NoteKind::OtherSerial:
            return "other_serial";
        case NoteKind::FileChanged:
            return "file_changed";
        case NoteKind::SidecarUnreadable:
            return "sidecar_unreadable";
        case NoteKind::SidecarNotWritten:
            return "sidecar_not_written";
    }
    return "";
}

}  // namespace

nlohmann::json listJson(const std::vector<ListedDevice>& devices) {
    // Made an array from the start, so that no devices give [] and not null.
    nlohmann::json list = nlohmann::json::array();
    for (const ListedDevice& device : devices) {
        list.push_back({{"name", device.name},
                        {"key", device.key},
                        {"state", device.state},
                        {"serial", orNull(device.serial)},
                        {"path", orNull(device.path)},
                        {"vendor_id", device.vendorId},
                        {"product_id", device.productId},
                        {"bootloader_version", orNull(device.bootloaderVersion)},
                        {"port", orNull(device.port)}});
    }
    return list;
}

nlohmann::json operationJson(const OperationReport& report) {
    nlohmann::json document = {
        {"command", report.command},
        {"kind", report.kind},
        {"serial", orNull(report.serial)},
        {"path", orNull(report.path)},
        {"statuses", report.statuses},
        {"final_status", report.finalStatus},
        {"code", report.code ? nlohmann::json(*report.code) : nlohmann::json(nullptr)},
        {"fault", orNull(report.fault)},
        {"written", report.written},
        {"exit_status", report.exitStatus}};
    if (report.identification) {
        document["identification"] = *report.identification;
    }
    if (report.ownerPid) {
        document["owner_pid"] = *report.ownerPid;
    }
    for (const HandlerNote& note : report.notes) {
        // The first access creates the key as null and push_back turns that into an array, so
        // without notes the key is missing altogether.
        document["notes"].push_back({{"name", noteName(note.kind)}, {"text", note.text}});
    }
    return document;
}

std::string refusalJson(const std::string& message) {
    // Goes through jsonText because the message may quote input that is not valid UTF-8.
    return jsonText({{"error", message}, {"exit_status", 2}});
}

std::string jsonText(const nlohmann::json& document) {
    // Bytes that are not valid UTF-8, as a Linux path may hold, are replaced by U+FFFD; the
    // library's default would throw. Other characters outside ASCII are written as they are.
    return document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace orvanta::cli
