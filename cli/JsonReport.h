#pragma once
// --json: the outcome of a run as JSON on standard output, built with nlohmann-json.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/HandlerOutcome.h"

namespace orvanta::cli {

// One entry of list's array.
struct ListedDevice {
    std::string name;   // display name, or "HalfKay bootloader (Brio or Nimbus)"
    std::string key;    // the kind's key; empty for a HalfKay bootloader
    std::string state;  // "running", "HalfKay bootloader" or "KBOOT bootloader"
    std::optional<std::string> serial;
    std::optional<std::string> path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    // A KBOOT bootloader's current version ("KBOOT 2.8.0"); nothing for any other device.
    std::optional<std::string> bootloaderVersion;
    std::optional<std::string> port;  // the USB port path; nothing where unknown
};

// The object an operation prints at its end.
struct OperationReport {
    std::string command;  // as typed: "update", "save", ...
    std::string kind;     // display name of the kind named by --device
    std::optional<std::string> serial;
    std::optional<std::string> path;
    std::vector<std::string> statuses;  // every status text shown, in order
    std::string finalStatus;            // the last status text set ("" when it was cleared)
    std::optional<int> code;            // the code the handler ended with, if any
    std::optional<std::string> fault;   // how it failed (app/OutcomeTable.h); nothing: success
    std::optional<long> ownerPid;       // in_use: the process holding the instrument, if known
    std::vector<HandlerNote> notes;     // what the handler noted beside its outcome
    bool written = false;               // a report reached the instrument during a transfer
    // identify: what the flash holds (cli/Identification.h); nothing for the other commands.
    std::optional<nlohmann::json> identification;
    int exitStatus = 0;
};

// An array of objects with name, key, state, serial, path, vendor_id, product_id and
// bootloader_version; the ids as numbers, serial, path and bootloader_version null when unknown.
nlohmann::json listJson(const std::vector<ListedDevice>& devices);
// An object with command, kind, serial, path, statuses, final_status, code (null when
// the handler ended on none), fault (null on success), written and exit_status; owner_pid and
// notes (each its name and text) where there are any; identify adds identification.
nlohmann::json operationJson(const OperationReport& report);
// A refused command line (exit status 2): an object with error (the message) and exit_status.
std::string refusalJson(const std::string& message);

// The document as printed: indented by two, every byte that is not part of valid UTF-8 (a
// file name or serial in another encoding) replaced by U+FFFD instead of failing.
std::string jsonText(const nlohmann::json& document);

}  // namespace orvanta::cli
