#pragma once
// Every way an operation ends, as one table keyed on its outcome: the status text it shows,
// the stable name scripts tell it by (--json's "fault") and the exit status it gives. The
// handlers end with the outcome alone; the text is read from here.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "app/HandlerOutcome.h"

namespace orvanta {

struct DeviceKind;

// A set of tasks, one bit per HandlerTask.
using TaskSet = uint32_t;
constexpr TaskSet taskBit(HandlerTask task) {
    return TaskSet{1} << static_cast<unsigned>(task);
}
inline constexpr HandlerTask kAllTasks[] = {
    HandlerTask::FindDevices, HandlerTask::SelectDevice,   HandlerTask::Update,
    HandlerTask::SavePresets, HandlerTask::SaveBankB,      HandlerTask::LoadPresets,
    HandlerTask::LoadBankB,   HandlerTask::LoadWavetables, HandlerTask::Reset,
    HandlerTask::Erase,       HandlerTask::Read,           HandlerTask::Verify,
    HandlerTask::Backup,
};

// The code a preset handler ends with for a kind that holds no presets at all.
inline constexpr int kNoPresetKind = 99;

inline constexpr int kSucceededExitStatus = 0;
inline constexpr int kFailedExitStatus = 1;
// The name of a failure that no other row names.
inline constexpr const char* kOtherFault = "failed";

// The values a status text shows, as text: a run's, or what the documentation puts in their
// place ("ADDRESS").
struct ShownValues {
    std::string code;
    std::string address;
    // Whose bootloader refused a command: "Brio's HalfKay bootloader", "Kite, which has no
    // bootloader".
    std::string notOfferedBy;
    // The instrument another program holds: "Brio A1".
    std::string instrument{};
};

// The status text an outcome ends with; nothing for one that leaves the status line as it is.
// selected: the kind worked with, which a refusal names.
std::optional<std::string> statusText(const HandlerOutcome& outcome, const DeviceKind& selected);
// The same with the values shown as given; code picks the row (a read-back code reads "at
// ADDRESS").
std::optional<std::string> statusTextShown(HandlerTask task, Fault fault, std::optional<int> code,
                                           const ShownValues& shown);

// The outcomes one fault name covers: any of the tasks, with the fault, and for a code
// between firstCode and lastCode (both kAnyCode: whatever code, or none).
struct OutcomeMatch {
    static constexpr int kAnyCode = -1;
    TaskSet tasks = 0;  // 0: an unused place
    Fault fault = Fault::None;
    int firstCode = kAnyCode;
    int lastCode = kAnyCode;
};

struct FaultEntry {
    const char* name;  // stable snake_case, as --json prints it
    int exitStatus;
    const char* meaning;
    std::array<OutcomeMatch, 3> matches;
};

// Every fault name in the order docs/cli.md lists them; the last, "failed", covers a failure
// no other row names.
std::span<const FaultEntry> faultEntries();
// The entry of a failure; nothing for a success.
const FaultEntry* faultEntryOf(const HandlerOutcome& outcome);
// The stable name of how it failed; null for a success.
const char* faultName(const HandlerOutcome& outcome);
int exitStatusOf(const HandlerOutcome& outcome);

// The status text of a close that waits for the running transfer to end.
const char* closeHeldStatusText();

}  // namespace orvanta
