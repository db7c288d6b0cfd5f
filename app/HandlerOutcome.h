#pragma once
// What a handler's run came to. Its status text, its name for scripts and its exit status are
// read from this value (app/OutcomeTable.h); front ends decide from it, never from the texts.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

enum class HandlerTask {
    FindDevices,
    SelectDevice,
    Update,
    SavePresets,
    SaveBankB,
    LoadPresets,
    LoadBankB,
    LoadWavetables,
    Reset,
    Erase,
    Read,
    Verify,
    Backup,
};

enum class Fault {
    None,                  // succeeded
    Code,                  // failed with the code it shows
    FileRefused,           // the chosen file failed its checks; nothing moved
    InBootloader,          // presets cannot move while the instrument runs its bootloader
    NoBootloader,          // none appeared within the wait
    SeveralBootloaders,    // which one is ours cannot be told
    BootloaderChanged,     // the one found left, or another appeared, before the write
    Interrupted,           // an interruption ended it between steps
    Cancelled,             // a file dialog was cancelled
    NoDevices,             // no known instrument answered
    DeviceNotFound,        // the kind or the device asked for is not among those found
    NotOffered,            // the kind cannot do it
    RangeBeyondFlash,      // the range asked for leaves the kind's flash
    InUse,                 // another program holds the instrument's claim; nothing was sent
    BackupFailed,          // the backup asked for first did not finish; nothing was written
    OtherKindsFile,        // the file's sidecar says another kind saved it; nothing moved
    OtherKindsBootloader,  // the tool saw another kind reset into this bootloader; nothing moved
    WaitCancelled,         // the user ended the wait for the bootloader; nothing was sent
};

// Why a search found an instrument but cannot work with it.
enum class UnopenedReason {
    NoPermission,  // this user may not open it (on Linux: no udev rule, or not at the seat)
    HeldOpen,      // the system refused the open for another reason: another program holds it
};

struct UnopenedInstrument {
    std::string name;  // as the status texts name it: "Brio A1", "Brio on port 1-2"
    UnopenedReason reason;
};

struct HandlerOutcome {
    HandlerOutcome(HandlerTask ofTask, Fault withFault, std::optional<int> withCode = std::nullopt,
                   std::optional<uint32_t> atAddress = std::nullopt)
        : task(ofTask), fault(withFault), code(withCode), address(atAddress) {}

    HandlerTask task;
    Fault fault;
    std::optional<int> code;          // the number its status text shows in parentheses
    std::optional<uint32_t> address;  // where a read-back found the flash differing or short
    // With Fault::InUse: the instrument as the status text names it ("Brio A1", "Brio on port
    // 1-2") and the process holding it, where that program wrote it. With
    // Fault::OtherKindsFile: the instrument the file was saved from ("Nimbus N1"). With
    // Fault::OtherKindsBootloader: the kind whose bootloader it is ("Brio").
    std::string instrument{};
    std::optional<long> ownerPid{};
    // With Fault::NoDevices: the instruments found whose open the system refused.
    std::vector<UnopenedInstrument> unopened{};
    // With an update's Fault::FileRefused: the other HalfKay kinds that the bootloader, which
    // nobody saw an instrument go into, may be ("a Brio"); empty otherwise.
    std::string bootloaderMayBe{};

    bool succeeded() const { return fault == Fault::None; }
};

// What a handler adds to its outcome without changing it: a sidecar beside a loaded file that
// names another serial, a file changed since its save, a sidecar that cannot be read or
// written.
enum class NoteKind { OtherSerial, FileChanged, SidecarUnreadable, SidecarNotWritten };

struct HandlerNote {
    NoteKind kind;
    std::string text;  // one line, naming the file
};

// Whether the instrument's memory may change once a transfer has begun, or it is only read.
enum class TransferKind { ChangesInstrument, ReadsInstrument };

}  // namespace orvanta
