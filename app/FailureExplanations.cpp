#include "app/FailureExplanations.h"

#include <algorithm>
#include <cctype>

#include "devices/DeviceCatalogue.h"
#include "firmware/FlashAddress.h"

#include "app/OutcomeTable.h"

namespace orvanta {
namespace {

constexpr Direction Any = Direction::Any;
constexpr Direction Save = Direction::Save;
constexpr Direction Load = Direction::Load;

constexpr int kNoCode = -1;
// The entry that leads the explanation of a code 1NN.
constexpr int kCombinedCode = -2;
[[maybe_unused]] constexpr std::string_view kLinuxClause = "; on Linux";
// A HalfKay kind whose KBOOT attempt failed adds this to the KBOOT code.
constexpr int kCombinedBase = 100;

constexpr FailureExplanation kExplanations[] = {
    {HandlerTask::Update, Any, Subject::Any, Fault::InUse, kNoCode,
     "Another program is working with this instrument{owner}: another orvanta-cli run (a "
     "second terminal, a script on a timer) or the Orvanta Tool window while one of its "
     "operations runs, perhaps another user's. Nothing was sent. Try again when it has "
     "finished, or wait for it with --wait SECONDS. Its process id names it: on Windows "
     "tasklist /FI \"PID eq PID\" or the Task Manager's Details tab; on Linux ps -p PID.",
     "Another program is working with this instrument{owner}: an orvanta-cli run (a second "
     "terminal, a script on a timer) or another Orvanta Tool window while one of its operations "
     "runs, perhaps another user's. Nothing was sent. Try again when it has finished. Its "
     "process id names it in the Task Manager's Details tab on Windows, in the system monitor "
     "on Linux."},
    {HandlerTask::FindDevices, Any, Subject::Any, Fault::NoDevices, kNoCode,
     "No known instrument answered: check the USB cable and that the instrument is switched on; "
     "on Linux this user needs access to its hidraw node, which the udev rule gives (see "
     "/usr/share/doc/orvanta-tool/docs/install.md)."},
    {HandlerTask::LoadPresets, Any, Subject::Any, Fault::InBootloader, kNoCode,
     "The instrument runs its bootloader, where presets cannot move: unplug it and plug it in "
     "again so that its firmware starts, then try again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::NoBootloader, kNoCode,
     "No bootloader answered within the wait: press the instrument's reset button when \"Press "
     "reset button.\" appears, or give it longer with --wait SECONDS.",
     "No bootloader answered within the wait: press the instrument's reset button when \"Press "
     "reset button.\" appears, then update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::FileRefused, 1,
     "The file's path does not contain \"{key}\": the file is not meant for a {kind}; choose the "
     "{kind} firmware. Nothing was written."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::FileRefused, 2,
     "The file does not begin like Intel HEX text (a colon and two hexadecimal digits): choose "
     "the .hex or .orb file of a firmware release. Nothing was written."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::FileRefused, 3,
     "The file does not load completely into the {kind}'s flash (a line that is not a record, no "
     "end-of-file record, no data, or data beyond its flash); nothing was written. "
     "orvanta-cli inspect {file} --device {key} shows the file's contents.",
     "The file {file} does not load completely into the {kind}'s flash (a line that is not a "
     "record, no end-of-file record, no data, or data beyond its flash); nothing was written. "
     "Download the {kind} firmware again, or choose another file."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::SeveralBootloaders, kNoCode,
     "More than one HalfKay bootloader appeared after the reset prompt (or, with no {kind} "
     "running before it, more than one is attached), so which one is this {kind}'s cannot be "
     "told; nothing was written. Restart or unplug the other instruments that wait in their "
     "bootloader, then update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::BootloaderChanged, kNoCode,
     "The bootloader found after the reset left, or another HalfKay bootloader appeared, "
     "before the write began; nothing was written. Keep the other instruments as they are and "
     "update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Interrupted, kNoCode,
     "The update stopped at Ctrl+C or a kill after the frame in flight: the instrument is left in "
     "its bootloader; the update can simply be run again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 1,
     "No instrument kind was selected, which a normal run never leaves; send a --trace of the "
     "run to support.",
     "No instrument kind was selected, which a normal run never leaves: find the devices, "
     "select the instrument and update again; if it happens again, tell support."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 11,
     "No bootloader could be opened at the {kind}'s USB ids: it left its bootloader or was "
     "unplugged. Reset it into its bootloader and update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 21,
     "The file is not valid Intel HEX further in (a bad record, a wrong checksum or an address "
     "beyond 1 MiB); nothing was written. Download the file again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 31,
     "The bootloader did not answer the erase command within 1000 ms: the device at the "
     "{kind}'s ids does not speak KBOOT. Reset it into its bootloader and update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 32,
     "The answer to the erase command was not a KBOOT generic response: the device at the "
     "{kind}'s ids is not its bootloader. Reset it into its bootloader and update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 33,
     "The bootloader answered the erase command as if to another one: the exchange went out of "
     "step. Reset the instrument into its bootloader and update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 34,
     "The bootloader refused to erase the flash (a protected region, or a range beyond its "
     "flash); nothing was written. Check that the file is meant for a {kind}."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 41,
     "The write command got no answer within 1000 ms after the erase: the flash is erased and "
     "holds no firmware, so the instrument stays in its bootloader. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 42,
     "The answer to the write command was not a KBOOT generic response; the flash is erased. "
     "Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 43,
     "The bootloader answered the write command as if to another one; the flash is erased. "
     "Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 44,
     "The bootloader refused the write command: the image is larger than its flash. The flash "
     "is erased; check that the file is meant for a {kind}."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 45,
     "The bootloader did not confirm the data within 10 seconds: data frames were lost on the "
     "way. The firmware is incomplete; update again, straight on a USB port of the computer."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 46,
     "After the data the bootloader sent something other than a generic response; the firmware "
     "may be incomplete. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 47,
     "After the data the bootloader answered as if to another command; the firmware may be "
     "incomplete. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 48,
     "The bootloader reported the data transfer as failed (frames lost or refused); the "
     "firmware is incomplete. Update again, straight on a USB port of the computer."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 51,
     "The firmware is written, but the Reset command got no answer: unplug the instrument and "
     "plug it in again to start it."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 52,
     "The firmware is written, but the answer to Reset was not a generic response: unplug the "
     "instrument and plug it in again to start it."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 53,
     "The firmware is written, but the bootloader answered Reset as if to another command: "
     "unplug the instrument and plug it in again to start it."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 54,
     "The firmware is written, but the bootloader refused to reset: unplug the instrument and "
     "plug it in again to start it."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, kCombinedCode,
     "The HalfKay write failed (no HalfKay bootloader, or it refused a block), and the KBOOT "
     "attempt at the {kind}'s own ids that followed failed with NN:"},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 61,
     "The read-back command got no answer within 1000 ms; nothing was compared and no Reset "
     "sent, so the instrument waits in its bootloader. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 62,
     "The bootloader does not answer the read-back command as expected; nothing was compared "
     "and no Reset sent. Update again, or without --verify if it keeps happening.",
     "The bootloader does not answer the read-back command as expected; nothing was compared "
     "and no Reset sent. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 63,
     "The bootloader offered to read back another number of bytes than written; nothing was "
     "compared and no Reset sent. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 64,
     "The bootloader refused to read its flash back (its flash security may be on); nothing was "
     "compared and no Reset sent. Update again without --verify.",
     "The bootloader refused to read its flash back (its flash security may be on); the "
     "firmware is written but unchecked, and no Reset was sent: unplug the instrument and plug "
     "it in again to start it."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 65,
     "The read-back stopped short (data lost on the way, or a failed closing answer); the flash "
     "from {address} on is unchecked and no Reset was sent. Update again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::Code, 66,
     "The flash differs from the file at {address}: the firmware written is faulty. No Reset "
     "was sent and the instrument waits in its bootloader: update again."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::FileRefused, kNoCode,
     "The file has {size} bytes, but a {kind} preset file has {expected}: choose a file saved "
     "from a {kind}. Nothing was sent."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::OtherKindsFile, kNoCode,
     "The file was saved from {instrument}, as the .json file that its save wrote beside it "
     "says, and a {kind} does not take another kind's presets: choose a file saved from a "
     "{kind}. Nothing was sent."},
    {HandlerTask::LoadWavetables, Load, Subject::Wavetables, Fault::FileRefused, kNoCode,
     "The file has {size} bytes, but a wavetable file has {expected}: choose a wavetable file. "
     "Nothing was sent."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 1,
     "The instrument could not be opened: it was unplugged, or this user may not open it; on "
     "Linux the udev rule gives that access (see /usr/share/doc/orvanta-tool/docs/install.md)."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 2,
     "The preset file could not be created or written (a full disk, or no right to write "
     "there); the instrument is unchanged. Save into another folder."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 3,
     "The request for the presets could not be sent: check the cable and try again."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 4,
     "The instrument's answer could not be read (it was unplugged, or the USB link failed); an "
     "earlier file of that name is kept. Check the cable and try again."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 5,
     "The instrument stopped answering (nothing within 1000 ms) or sent more or fewer presets "
     "than a file holds, so the file would not load; an earlier file of that name is kept. Try "
     "again."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 6,
     "The save stopped at Ctrl+C or a kill; an earlier file of that name is kept and the "
     "instrument is unchanged."},
    {HandlerTask::SavePresets, Save, Subject::Presets, Fault::Code, 7,
     "The instrument sent a report that does not answer this save's request (another preset's, "
     "or a reply meant for another program that talks to the instrument); nothing of it went "
     "into a file and an earlier file of that name is kept. Close the other program and try "
     "again."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::Code, 1,
     "The preset file could not be read; nothing was sent. Check that it is still there and "
     "readable."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::Code, 2,
     "The instrument could not be opened: it was unplugged, or this user may not open it; "
     "nothing was sent; on Linux the udev rule gives that access (see "
     "/usr/share/doc/orvanta-tool/docs/install.md)."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::Code, 3,
     "Sending stopped part way (the instrument was unplugged?); it may hold part of the file. "
     "Load the file again."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::Code, 5,
     "Everything was sent, but the instrument refused or did not acknowledge part of it; it may "
     "hold part of the file. Load the file again."},
    {HandlerTask::LoadPresets, Load, Subject::Presets, Fault::Code, 7,
     "Everything was sent, but a reply answered another message (one meant for another program "
     "that talks to the instrument); it may hold part of the file. Close the other program and "
     "load the file again."},
    {HandlerTask::LoadWavetables, Load, Subject::Wavetables, Fault::Code, 1,
     "The wavetable file could not be read; nothing was sent. Check that it is still there and "
     "readable."},
    {HandlerTask::LoadWavetables, Load, Subject::Wavetables, Fault::Code, 2,
     "The instrument could not be opened: it was unplugged, or this user may not open it; "
     "nothing was sent; on Linux the udev rule gives that access (see "
     "/usr/share/doc/orvanta-tool/docs/install.md)."},
    {HandlerTask::LoadWavetables, Load, Subject::Wavetables, Fault::Code, 3,
     "Sending stopped part way (the instrument was unplugged?); it may hold part of the "
     "wavetables. Load the file again."},
    {HandlerTask::LoadWavetables, Load, Subject::Wavetables, Fault::Code, 5,
     "Everything was sent, but the instrument refused or did not acknowledge part of it. Load "
     "the file again."},
    {HandlerTask::LoadWavetables, Load, Subject::Wavetables, Fault::Code, 7,
     "Everything was sent, but a reply answered another message (one meant for another program "
     "that talks to the instrument); it may hold part of the wavetables. Close the other "
     "program and load the file again."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::OtherKindsBootloader, kNoCode,
     "This Orvanta Tool saw a {instrument} go into the HalfKay bootloader found, on the USB port "
     "where it ran, but the {kind} is selected: its firmware would turn the {instrument} into a "
     "{kind}. Nothing was written. Press Find Devices and choose the {instrument}."},
    {HandlerTask::Update, Any, Subject::Firmware, Fault::WaitCancelled, kNoCode,
     "The wait for the bootloader was cancelled; nothing was sent. If the reset button was "
     "pressed, the instrument may still wait in its bootloader: update again, or unplug it and "
     "plug it in again to start its firmware."},
};

Subject subjectOf(const HandlerOutcome& outcome) {
    switch (outcome.task) {
        case HandlerTask::Update:
            return Subject::Firmware;
        case HandlerTask::SavePresets:
        case HandlerTask::SaveBankB:
        case HandlerTask::LoadPresets:
        case HandlerTask::LoadBankB:
            return Subject::Presets;
        case HandlerTask::LoadWavetables:
            return Subject::Wavetables;
        case HandlerTask::Verify:
            // Its file is checked as an update's; its other codes have a table of their own.
            return outcome.fault == Fault::FileRefused ? Subject::Firmware : Subject::Any;
        default:
            return Subject::Any;
    }
}

const FailureExplanation* find(Subject subject, Fault fault, int code, Direction direction) {
    for (const FailureExplanation& entry : kExplanations) {
        if (entry.fault == fault && entry.code == code &&
            (entry.subject == Subject::Any || entry.subject == subject) &&
            (entry.direction == Any || direction == Any || entry.direction == direction)) {
            return &entry;
        }
    }
    return nullptr;
}

void replaceAll(std::string& text, std::string_view placeholder, const std::string& value) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size())) {
        text.replace(at, placeholder.size(), value);
    }
}

// As a shell takes it back: in single quotes unless every character is plain. On Windows as
// cmd and PowerShell take it: backslashes are plain there, and quotes are double (a path holds
// no double quote).
std::string shellWord(const std::string& text) {
#ifdef _WIN32
    constexpr std::string_view kPlain = "/._-+:,@%\\";
    constexpr char kQuote = '"';
#else
    constexpr std::string_view kPlain = "/._-+:,@%";
    constexpr char kQuote = '\'';
#endif
    const bool plain = !text.empty() && std::all_of(text.begin(), text.end(), [&](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 ||
               kPlain.find(c) != std::string_view::npos;
    });
    if (plain) {
        return text;
    }
    std::string quoted(1, kQuote);
    for (char c : text) {
        quoted += c == '\'' && kQuote == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + kQuote;
}

const char* wordingFor(const FailureExplanation& entry, Reader reader) {
    return reader == Reader::Window && entry.windowExplanation != nullptr ? entry.windowExplanation
                                                                          : entry.explanation;
}

std::string sizeText(long bytes) {
    return bytes < 0 ? "no readable" : std::to_string(bytes);
}

// Added to the explanation of a refused file where the bootloader may be another kind's.
constexpr const char* kWaitingBootloader =
    "This HalfKay bootloader was waiting before Orvanta Tool saw an instrument go into it, and a "
    "waiting bootloader cannot tell a {kind} from {may be}: the file chosen decides what the "
    "instrument becomes, so choose the {kind} firmware only for a {kind}.";

std::string waitingBootloaderSentence(const std::string& kind, const std::string& mayBe) {
    std::string text = kWaitingBootloader;
    replaceAll(text, "{may be}", mayBe);
    replaceAll(text, "{kind}", kind);
    return text;
}

}  // namespace

std::span<const FailureExplanation> failureExplanations() {
    return kExplanations;
}

std::optional<std::string> explainFailure(const HandlerOutcome& outcome, Direction direction,
                                          const FailureContext& context, Reader reader) {
    if (outcome.succeeded()) {
        return std::nullopt;
    }
    const Subject subject = subjectOf(outcome);
    const int code = outcome.code.value_or(kNoCode);
    std::string text;
    if (subject == Subject::Firmware && outcome.fault == Fault::Code && code > kCombinedBase &&
        code < 2 * kCombinedBase) {
        const FailureExplanation* second =
            find(subject, Fault::Code, code - kCombinedBase, direction);
        if (second == nullptr) {
            return std::nullopt;
        }
        text =
            std::string(wordingFor(*find(subject, Fault::Code, kCombinedCode, direction), reader)) +
            " " + wordingFor(*second, reader);
        replaceAll(text, "NN", std::to_string(code - kCombinedBase));
    } else if (const FailureExplanation* entry = find(subject, outcome.fault, code, direction)) {
        text = wordingFor(*entry, reader);
    } else {
        return std::nullopt;
    }
#ifdef _WIN32
    // What the table says of Linux alone (hidraw access, the udev rule) closes an explanation
    // and is no help on Windows.
    if (const std::size_t linux = text.find(kLinuxClause); linux != std::string::npos) {
        text.erase(linux, text.size() - 1 - linux);
    }
#endif
    const std::string address = outcome.address ? flashAddressText(*outcome.address) : "";
    replaceAll(text, "{kind}", context.kind);
    replaceAll(text, "{key}", context.key);
    replaceAll(text, "{file}", reader == Reader::Window ? context.file : shellWord(context.file));
    replaceAll(text, "{size}", sizeText(context.fileSize));
    replaceAll(text, "{expected}", std::to_string(context.expectedSize));
    replaceAll(text, "{address}", address);
    replaceAll(text, "{instrument}", outcome.instrument);
    replaceAll(text, "{owner}",
               outcome.ownerPid ? " (process " + std::to_string(*outcome.ownerPid) + ")" : "");
    if (outcome.fault == Fault::FileRefused && !outcome.bootloaderMayBe.empty()) {
        text += " " + waitingBootloaderSentence(context.kind, outcome.bootloaderMayBe);
    }
    return text;
}

std::string failureStatusText(const FailureExplanation& entry) {
    const bool combined = entry.code == kCombinedCode;
    const std::optional<int> code =
        entry.code >= 0 ? std::optional<int>(entry.code) : std::optional<int>();
    const ShownValues shown{combined ? "1NN" : std::to_string(entry.code), "ADDRESS", "",
                            entry.fault == Fault::OtherKindsBootloader ? "KIND" : "KIND SERIAL"};
    return statusTextShown(entry.shownAs, entry.fault, combined ? kCombinedBase : code, shown)
        .value_or("");
}

std::string otherHalfKayKinds(const DeviceCatalogue& catalogue) {
    const DeviceKind& selected = catalogue.selectedKind();
    std::string others;
    for (uint32_t i = 0; i < catalogue.size(); ++i) {
        const DeviceKind& kind = catalogue.kindAt(i);
        if (&kind != &selected && kind.hasBootloader(BootloaderFamily::HalfKay)) {
            others += std::string(others.empty() ? "" : " or ") + "a " + kind.displayName;
        }
    }
    return others.empty() ? "another instrument" : others;
}

std::string unknownBootloaderKindExplanation(const DeviceCatalogue& catalogue) {
    return waitingBootloaderSentence(catalogue.selectedKind().displayName,
                                     otherHalfKayKinds(catalogue));
}

std::string failureExplanationsMarkdown() {
    std::string table = "| Status text | Commands | What it means and what to do |\n";
    table += "| --- | --- | --- |\n";
    for (const FailureExplanation& entry : kExplanations) {
        const char* commands = entry.direction == Save   ? "save, save-bank-b"
                               : entry.direction == Load ? "load, load-bank-b, load-wavetables"
                                                         : "any";
        table +=
            "| " + failureStatusText(entry) + " | " + commands + " | " + entry.explanation + " |\n";
    }
    return table;
}

}  // namespace orvanta
