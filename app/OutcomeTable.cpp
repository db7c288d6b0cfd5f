/*
 * Translates what a handler came to (its task, its fault and perhaps a code) into a status text on
 * one side and a fault name with an exit status on the other. Each side has its own constant
 * table, searched from the top, and the first row that fits wins, so the order of rows matters.
 * statusText prepares the values and leaves the search and the filling-in to statusTextShown.
 * faultName and exitStatusOf both rest on faultEntryOf, so they cannot disagree about an outcome.
 * Nothing here keeps state between calls.
 */
#include "app/OutcomeTable.h"

#include <string_view>

#include "app/BackupOperation.h"
#include "app/BenchOperations.h"
#include "app/KindOffers.h"
#include "devices/DeviceKind.h"
#include "firmware/FlashAddress.h"
#include "firmware/FlashDriver.h"
#include "firmware/HalfKayProtocol.h"
#include "firmware/KbootClient.h"
#include "presets/PresetTransfer.h"

namespace orvanta {
namespace {

using T = HandlerTask;

// Tasks are bits, so one row can serve several of them: kBench covers Reset, Erase, Read and
// Verify, and kFirmware adds Update. A task added to one of these sets also joins each row and
// each larger set built from it.
constexpr TaskSet kUpdate = taskBit(T::Update);
constexpr TaskSet kReset = taskBit(T::Reset);
constexpr TaskSet kErase = taskBit(T::Erase);
constexpr TaskSet kRead = taskBit(T::Read);
constexpr TaskSet kVerify = taskBit(T::Verify);
constexpr TaskSet kBench = kReset | kErase | kRead | kVerify;
constexpr TaskSet kFirmware = kUpdate | kBench;
constexpr TaskSet kSaves = taskBit(T::SavePresets) | taskBit(T::SaveBankB);
// Wavetables stay out of this set because their status texts differ from those of presets; kLoads
// joins the two where a fault means the same for both.
constexpr TaskSet kPresetLoads = taskBit(T::LoadPresets) | taskBit(T::LoadBankB);
constexpr TaskSet kWavetables = taskBit(T::LoadWavetables);
constexpr TaskSet kLoads = kPresetLoads | kWavetables;
constexpr TaskSet kPresets = kSaves | kLoads;
constexpr TaskSet kBackup = taskBit(T::Backup);
// Everything that talks to a chosen instrument, and so claims it first.
constexpr TaskSet kClaiming = kFirmware | kPresets | kBackup;

// A HalfKay kind whose KBOOT attempt failed adds this to the KBOOT code.
constexpr int kCombinedBase = 100;

// Which codes of Fault::Code a text row takes.
enum class Codes { Any, ReadBack };

struct TextRow {
    TaskSet tasks;
    Fault fault;
    // Any also takes an outcome that has no code at all; ReadBack needs a code that isReadBackCode
    // accepts.
    Codes codes;
    // {command}: the task's verb ("Reset"); {code}, {address}, {not offered by}: the values.
    const char* text;
};

// The two ReadBack rows must stand before the general "{command} failed ({code})" row, which would
// otherwise take their codes and lose the address. An update whose read-back differs so shows
// "Verify failed at" with the address, while an erase with any code falls through to "Erase
// failed" with the code. A row with an empty text is not the same as no row: the first clears the
// status line, the second leaves it. Saves and loads have no NotOffered row, for example, so that
// fault leaves the line alone.
constexpr TextRow kTexts[] = {
    {taskBit(T::FindDevices), Fault::None, Codes::Any, "Devices found, select one"},
    {taskBit(T::FindDevices), Fault::NoDevices, Codes::Any, "No devices found"},
    {taskBit(T::SelectDevice), Fault::None, Codes::Any, "Device selected"},
    {taskBit(T::SelectDevice), Fault::DeviceNotFound, Codes::Any, "Device not found"},
    {kUpdate, Fault::None, Codes::Any, "Updated successfully"},
    {kReset, Fault::None, Codes::Any, "Reset done"},
    {kErase, Fault::None, Codes::Any, "Erased successfully"},
    {kRead, Fault::None, Codes::Any, "Read successfully"},
    {kVerify, Fault::None, Codes::Any, "Verified"},
    {kSaves, Fault::None, Codes::Any, "File saved successfully"},
    {taskBit(T::LoadPresets), Fault::None, Codes::Any, "File loaded successfully"},
    {taskBit(T::LoadBankB), Fault::None, Codes::Any, "Presets loaded successfully"},
    {kWavetables, Fault::None, Codes::Any, "Wavetables loaded successfully"},
    {kBackup, Fault::None, Codes::Any, "Backup saved"},
    {kBackup, Fault::Code, Codes::Any, "Backup failed ({code})"},
    {kBackup, Fault::NotOffered, Codes::Any, "Backup not offered by the {not offered by}"},
    {kUpdate, Fault::BackupFailed, Codes::Any, "Update failed (backup failed)"},
    {kUpdate | kVerify, Fault::FileRefused, Codes::Any, "Invalid firmware file ({code})"},
    {kPresetLoads, Fault::FileRefused, Codes::Any, "Wrong presets file"},
    {kPresetLoads, Fault::OtherKindsFile, Codes::Any,
     "Wrong presets file (saved from {instrument})"},
    {kWavetables, Fault::FileRefused, Codes::Any, "Wrong wavetables file"},
    {kPresets, Fault::InBootloader, Codes::Any, "Restart device"},
    {kFirmware, Fault::NoBootloader, Codes::Any, "{command} failed (timeout exceeded)"},
    {kFirmware, Fault::SeveralBootloaders, Codes::Any,
     "{command} failed (several bootloaders attached)"},
    {kUpdate, Fault::BootloaderChanged, Codes::Any, "Update failed (bootloader changed)"},
    {kFirmware, Fault::Interrupted, Codes::Any, "{command} interrupted"},
    {kBench, Fault::NotOffered, Codes::Any, "{command} not offered by the {not offered by}"},
    {kBench, Fault::RangeBeyondFlash, Codes::Any, "{command} failed (range beyond the flash)"},
    // An update's read-back is its verify.
    {kUpdate | kVerify, Fault::Code, Codes::ReadBack, "Verify failed at {address} ({code})"},
    {kRead, Fault::Code, Codes::ReadBack, "Read failed at {address} ({code})"},
    {kFirmware, Fault::Code, Codes::Any, "{command} failed ({code})"},
    {kSaves | kPresetLoads, Fault::Code, Codes::Any, "Presets transfer failed ({code})"},
    {kWavetables, Fault::Code, Codes::Any, "Wavetables transfer failed ({code})"},
    {kClaiming, Fault::InUse, Codes::Any, "{instrument} is in use by another program."},
    // The status line is cleared.
    {kUpdate | kPresets, Fault::Cancelled, Codes::Any, ""},
    {kUpdate, Fault::OtherKindsBootloader, Codes::Any,
     "Update refused (the bootloader is a {instrument}'s)"},
    {kUpdate, Fault::WaitCancelled, Codes::Any,
     "Update cancelled; the instrument may still wait in its bootloader"},
};

// As a match's first code it switches the code test off, so that outcomes without a code fit too.
constexpr int kAny = OutcomeMatch::kAnyCode;

// Each match joins a task set, a fault and, where codes are given, a closed range of them; a
// single code is written as a range with equal ends. The tasks are part of the match because a
// number belongs to the operation that gave it: preset transfers and bootloader work have separate
// codes. An update's combined codes run from 101 to 199, so a KBOOT code of 7 after a failed
// HalfKay write arrives as 107 and is a write_failed. The entry for kOtherFault must stay last,
// since faultEntryOf falls back on the last one.
constexpr FaultEntry kFaults[] = {
    {"no_devices",
     kFailedExitStatus,
     "No known instrument answered the search.",
     {{{taskBit(T::FindDevices), Fault::NoDevices}}}},
    {"device_not_found",
     kFailedExitStatus,
     "Instruments answered, but not the kind named by --device, or not the device named by "
     "--serial, --path or --port.",
     {{{taskBit(T::SelectDevice), Fault::DeviceNotFound}}}},
    {"in_use",
     kFailedExitStatus,
     "Another program (another run, the window, another user's) is working with the "
     "instrument; nothing was sent. --json adds that program's process id as owner_pid where "
     "known; --wait SECONDS waits for it to finish.",
     {{{kClaiming, Fault::InUse}}}},
    {"in_bootloader",
     kFailedExitStatus,
     "The instrument runs its bootloader, where presets cannot move; nothing was sent.",
     {{{kPresets, Fault::InBootloader}}}},
    {"not_offered",
     kFailedExitStatus,
     "The kind cannot do it (the window shows no such button); nothing was opened.",
     {{{kBench | kBackup, Fault::NotOffered},
       {taskBit(T::SaveBankB) | taskBit(T::LoadBankB) | kWavetables, Fault::NotOffered},
       {taskBit(T::SavePresets) | taskBit(T::LoadPresets), Fault::Code, kNoPresetKind,
        kNoPresetKind}}}},
    {"cancelled",
     kFailedExitStatus,
     "The file dialog was cancelled, or would not take the path given (too long), or the "
     "window's wait for the bootloader was cancelled; nothing was sent.",
     {{{kUpdate | kPresets, Fault::Cancelled}, {kUpdate, Fault::WaitCancelled}}}},
    {"file_refused",
     kFailedExitStatus,
     "The chosen file failed its checks (not for this kind, not Intel HEX, does not fit, the "
     "wrong size, or its sidecar FILE.json names another kind); nothing was written or sent.",
     {{{kUpdate | kVerify, Fault::FileRefused, FlashDriver::kFileLacksKey,
        FlashDriver::kFileDoesNotFit},
       {kLoads, Fault::FileRefused},
       {kPresetLoads, Fault::OtherKindsFile}}}},
    {"timeout",
     kFailedExitStatus,
     "No bootloader answered within the wait; nothing was sent.",
     {{{kFirmware, Fault::NoBootloader}}}},
    {"several_bootloaders",
     kFailedExitStatus,
     "More than one HalfKay bootloader could be the instrument's; nothing was written.",
     {{{kUpdate | kReset, Fault::SeveralBootloaders}}}},
    {"bootloader_changed",
     kFailedExitStatus,
     "The bootloader found left, or another appeared, before the write began; nothing was "
     "written.",
     {{{kUpdate, Fault::BootloaderChanged}}}},
    {"interrupted",
     kFailedExitStatus,
     "Ctrl+C or a signal ended the transfer between two steps.",
     {{{kUpdate | kRead | kVerify, Fault::Interrupted},
       {kSaves, Fault::Code, PresetTransfer::kSaveInterrupted, PresetTransfer::kSaveInterrupted},
       {kLoads, Fault::Code, PresetTransfer::kLoadInterrupted, PresetTransfer::kLoadInterrupted}}}},
    {"range_beyond_flash",
     kFailedExitStatus,
     "The range to read leaves the kind's flash; nothing was opened.",
     {{{kRead, Fault::RangeBeyondFlash}}}},
    {"no_kind_selected",
     kFailedExitStatus,
     "No instrument kind was selected, which a normal run never leaves.",
     {{{kUpdate, Fault::Code, FlashDriver::kNoSelectedKind, FlashDriver::kNoSelectedKind}}}},
    {"open_failed",
     kFailedExitStatus,
     "The instrument or its bootloader could not be opened (unplugged, or this user may not "
     "open it).",
     {{{kFirmware, Fault::Code, KbootClient::kNoDevice, KbootClient::kNoDevice},
       {kSaves, Fault::Code, PresetTransfer::kSaveOpenDeviceFailed,
        PresetTransfer::kSaveOpenDeviceFailed},
       {kLoads, Fault::Code, PresetTransfer::kLoadOpenDeviceFailed,
        PresetTransfer::kLoadOpenDeviceFailed}}}},
    {"invalid_hex",
     kFailedExitStatus,
     "The firmware file is not valid Intel HEX further in; nothing was written.",
     {{{kUpdate, Fault::Code, KbootClient::kUnreadableFile, KbootClient::kUnreadableFile}}}},
    {"erase_failed",
     kFailedExitStatus,
     "The bootloader's erase command got no answer, a wrong one, or was refused.",
     {{{kUpdate | kErase, Fault::Code, KbootClient::kEraseFailedBase + 1,
        KbootClient::kEraseFailedBase + 4}}}},
    {"write_failed",
     kFailedExitStatus,
     "Writing the firmware failed: a KBOOT write command or its data, or (1NN) the HalfKay "
     "write and then the KBOOT attempt with NN.",
     {{{kUpdate, Fault::Code, KbootClient::kWriteCommandFailedBase + 1,
        KbootClient::kWriteFinalFailedBase + 4},
       {kUpdate, Fault::Code, kCombinedBase + 1, 2 * kCombinedBase - 1}}}},
    {"reset_failed",
     kFailedExitStatus,
     "The bootloader did not take its Reset command (or HalfKay its reboot frame); the "
     "instrument waits in its bootloader.",
     {{{kUpdate | kReset, Fault::Code, KbootClient::kResetFailedBase + 1,
        KbootClient::kResetFailedBase + 4},
       {kReset, Fault::Code, HalfKayProtocol::kFailed, HalfKayProtocol::kFailed}}}},
    {"read_failed",
     kFailedExitStatus,
     "Reading the flash (back) got no answer, a wrong one, was refused or stopped short; "
     "nothing was compared or written.",
     {{{kUpdate | kRead | kVerify, Fault::Code, KbootClient::kVerifyCommandFailedBase + 1,
        KbootClient::kVerifyIncomplete}}}},
    {"mismatch",
     kFailedExitStatus,
     "The flash differs from the file at the address shown.",
     {{{kUpdate | kVerify, Fault::Code, KbootClient::kVerifyMismatch,
        KbootClient::kVerifyMismatch}}}},
    {"file_unwritable",
     kFailedExitStatus,
     "The file could not be created or written whole (a full disk, no right to write); an "
     "earlier file of that name is kept.",
     {{{kSaves, Fault::Code, PresetTransfer::kSaveFileFailed, PresetTransfer::kSaveFileFailed},
       {kRead, Fault::Code, BenchOperations::kUnwritableFile, BenchOperations::kUnwritableFile}}}},
    {"file_unreadable",
     kFailedExitStatus,
     "The file to load could not be read.",
     {{{kLoads, Fault::Code, PresetTransfer::kLoadOpenFileFailed,
        PresetTransfer::kLoadOpenFileFailed}}}},
    {"send_failed",
     kFailedExitStatus,
     "A message to the instrument could not be sent (unplugged?); a load may have left part of "
     "the file in it.",
     {{{kSaves, Fault::Code, PresetTransfer::kSaveRequestFailed,
        PresetTransfer::kSaveRequestFailed},
       {kLoads, Fault::Code, PresetTransfer::kLoadWriteFailed, PresetTransfer::kLoadWriteFailed}}}},
    {"no_answer",
     kFailedExitStatus,
     "The instrument's answer to the save could not be read (unplugged, or the link failed).",
     {{{kSaves, Fault::Code, PresetTransfer::kSaveReadFailed, PresetTransfer::kSaveReadFailed}}}},
    {"incomplete",
     kFailedExitStatus,
     "The instrument stopped answering, or sent more or fewer presets than a file holds.",
     {{{kSaves, Fault::Code, PresetTransfer::kSaveIncomplete, PresetTransfer::kSaveIncomplete}}}},
    {"not_accepted",
     kFailedExitStatus,
     "Everything was sent, but the instrument refused or did not acknowledge part of it.",
     {{{kLoads, Fault::Code, PresetTransfer::kLoadNotAccepted, PresetTransfer::kLoadNotAccepted}}}},
    {"foreign_answer",
     kFailedExitStatus,
     "The instrument sent a report that answers another request (another program talks to it): "
     "a save keeps the earlier file, a load may have left part of the file in it.",
     {{{kSaves, Fault::Code, PresetTransfer::kSaveForeignAnswer,
        PresetTransfer::kSaveForeignAnswer},
       {kLoads, Fault::Code, PresetTransfer::kLoadForeignReply,
        PresetTransfer::kLoadForeignReply}}}},
    {"backup_failed",
     kFailedExitStatus,
     "The backup could not be made whole: its folder or its manifest could not be written, or "
     "one of its parts failed (standard error says which); for update --backup, nothing was "
     "written to the instrument.",
     {{{kUpdate, Fault::BackupFailed},
       {kBackup, Fault::Code, BackupOperation::kFolderNotMade,
        BackupOperation::kManifestNotWritten}}}},
    {"other_kinds_bootloader",
     kFailedExitStatus,
     "The tool saw an instrument of another kind go into the HalfKay bootloader found (on the "
     "port where it ran); nothing was written.",
     {{{kUpdate, Fault::OtherKindsBootloader}}}},
    {kOtherFault,
     kFailedExitStatus,
     "A failure that no row above names, or a run whose operation succeeded but whose "
     "--sim-state files could not be written.",
     {}},
};

// The lower bound is excluded and the upper one included, so a mismatch counts as a read-back code
// but the bare base does not. An outcome without a code is never one.
bool isReadBackCode(std::optional<int> code) {
    return code && *code > KbootClient::kVerifyCommandFailedBase &&
           *code <= KbootClient::kVerifyMismatch;
}

// Only the tasks of kFirmware have a verb, and only rows for those tasks use {command}. A row with
// {command} for another task would show a text that begins with a blank, so such a task needs a
// case here first.
const char* verbOf(HandlerTask task) {
    switch (task) {
        case T::Update:
            return "Update";
        case T::Reset:
            return "Reset";
        case T::Erase:
            return "Erase";
        case T::Read:
            return "Read";
        case T::Verify:
            return "Verify";
        default:
            return "";
    }
}

const TextRow* textRowOf(HandlerTask task, Fault fault, std::optional<int> code) {
    for (const TextRow& row : kTexts) {
        // The code is looked at only for ReadBack rows. When it fails that test the search goes
        // on, which is how a read with some other code reaches the general failure row further
        // down.
        if ((row.tasks & taskBit(task)) != 0 && row.fault == fault &&
            (row.codes == Codes::Any || isReadBackCode(code))) {
            return &row;
        }
    }
    return nullptr;
}

// Fills in the first occurrence only, and leaves a text without the placeholder as it is. The
// caller can therefore try every placeholder on every row, but a row that named one twice would
// keep the second unfilled.
void replace(std::string& text, std::string_view placeholder, const std::string& value) {
    if (const std::size_t at = text.find(placeholder); at != std::string::npos) {
        text.replace(at, placeholder.size(), value);
    }
}

// A match with a code range needs an outcome that has a code; a missing one does not fit. Both
// ends belong to the range: 101 to 199 takes 101 and 199 but not 200.
bool matches(const OutcomeMatch& match, const HandlerOutcome& outcome) {
    return (match.tasks & taskBit(outcome.task)) != 0 && match.fault == outcome.fault &&
           (match.firstCode == kAny ||
            (outcome.code && *outcome.code >= match.firstCode && *outcome.code <= match.lastCode));
}

}  // namespace

// The code comes in twice: as a number it helps to pick the row, and as text in shown it is what
// the reader sees. The other values are only filled in and have no say in the choice.
std::optional<std::string> statusTextShown(HandlerTask task, Fault fault, std::optional<int> code,
                                           const ShownValues& shown) {
    const TextRow* row = textRowOf(task, fault, code);
    if (row == nullptr) {
        // Callers must keep this apart from an empty text: MainWindow::endWith leaves the status
        // line alone here, but clears it for the empty text of a cancelled update.
        return std::nullopt;
    }
    std::string text = row->text;
    replace(text, "{command}", verbOf(task));
    replace(text, "{code}", shown.code);
    replace(text, "{address}", shown.address);
    replace(text, "{not offered by}", shown.notOfferedBy);
    replace(text, "{instrument}", shown.instrument);
    return text;
}

// The values are prepared before the row is known, so some may go unused; a value whose
// placeholder is not in the row's text is dropped.
std::optional<std::string> statusText(const HandlerOutcome& outcome, const DeviceKind& selected) {
    ShownValues shown;
    if (outcome.code) {
        shown.code = std::to_string(*outcome.code);
    }
    // A missing address is written as address 0. It can show only in the two read-back rows, the
    // only ones with {address}.
    shown.address = flashAddressText(outcome.address.value_or(0));
    // A kind with a bootloader that cannot erase or read names it; one without any says so.
    const char* cannot = bootloaderThatCannotRead(selected);
    // For a kind displayed as Synth whose bootloader is named Boot, an erase gives "Erase not
    // offered by the Synth's Boot bootloader". With a null name it ends in "the Synth, which has
    // no bootloader".
    shown.notOfferedBy = std::string(selected.displayName) +
                         (cannot != nullptr ? "'s " + std::string(cannot) + " bootloader"
                                            : std::string(", which has no bootloader"));
    shown.instrument = outcome.instrument;
    return statusTextShown(outcome.task, outcome.fault, outcome.code, shown);
}

// The span covers the whole table in search order, the kOtherFault entry included, and stays valid
// because the table is static.
std::span<const FaultEntry> faultEntries() {
    return kFaults;
}

// Null means success and nothing else. A failure gets an entry in up to three steps: an exact
// match of task, fault and code, then a match by fault alone, then the last entry. The exact pass
// has to run over the whole table first, or a looser match higher up could win over the right row.
const FaultEntry* faultEntryOf(const HandlerOutcome& outcome) {
    if (outcome.succeeded()) {
        return nullptr;
    }
    for (const FaultEntry& entry : kFaults) {
        for (const OutcomeMatch& match : entry.matches) {
            if (match.tasks != 0 && matches(match, outcome)) {
                return &entry;
            }
        }
    }
    // A fault without a code means the same for a task that no row lists; a code does not.
    for (const FaultEntry& entry : kFaults) {
        for (const OutcomeMatch& match : entry.matches) {
            // Erase with SeveralBootloaders shows why this pass exists: the entry lists only
            // Update and Reset, yet the erase still gets several_bootloaders. Code ranges are
            // ignored here as well, so a refused file with a code outside the listed range is
            // still file_refused. Because the tasks are not compared, the test for 0 is what keeps
            // an entry's unfilled matches out.
            if (match.tasks != 0 && outcome.fault != Fault::Code && match.fault == outcome.fault) {
                return &entry;
            }
        }
    }
    // Reached by a Fault::Code whose task and number no entry lists, and by a fault that appears
    // in no entry.
    return &kFaults[std::size(kFaults) - 1];
}

// A failure that no entry describes yields kOtherFault, so a null name can be read as success.
const char* faultName(const HandlerOutcome& outcome) {
    const FaultEntry* entry = faultEntryOf(outcome);
    return entry == nullptr ? nullptr : entry->name;
}

// Each entry in the table now holds kFailedExitStatus, so scripts tell failures apart by the fault
// name; a different status for one fault needs only its entry changed.
int exitStatusOf(const HandlerOutcome& outcome) {
    const FaultEntry* entry = faultEntryOf(outcome);
    return entry == nullptr ? kSucceededExitStatus : entry->exitStatus;
}

// Not a row of kTexts, because no task or fault leads to it: MainWindow::mayCloseNow shows it
// while the handler is still running, and the handler's own outcome text may replace it
// afterwards.
const char* closeHeldStatusText() {
    return "Closing when the transfer has ended...";
}

}  // namespace orvanta
