#pragma once
// The bootloader commands of a repair bench, beside "Update": leave the bootloader, erase the
// flash, read it into a file, compare it with a file. Each works with the selected kind and,
// like "Update", asks for the reset button when the instrument is running, waits for its
// bootloader, found by update's rule (KindBootloaders), and ends with one final status text.
// Worker thread only.
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/HandlerOutcome.h"
#include "firmware/Bootloader.h"
#include "firmware/UpdateOptions.h"

namespace orvanta {

class DeviceCatalogue;
class MainWindow;
class Pause;
struct DeviceKind;
struct ToolServices;

// What the command was asked to do beyond the selected kind.
struct BenchRequest {
    // HandlerTask::Reset, Erase, Read or Verify.
    HandlerTask command = HandlerTask::Reset;
    // Read: the file to write; Verify: the Intel HEX file to compare with.
    std::string file;
    // Read: raw bytes instead of Intel HEX.
    bool binary = false;
    // Read: the range; the whole flash when length is not given.
    uint32_t start = 0;
    std::optional<uint32_t> length;
    // Read: the bytes go here instead of into a file, and the bootloader is left afterwards as
    // a reset leaves it, so that the instrument runs again (what identify needs).
    std::vector<uint8_t>* flashInto = nullptr;
    // Read: the file's content goes to this stream instead of into a file (standard output).
    std::ostream* into = nullptr;
    // The serial the instrument was chosen by, if any: its HalfKay bootloader is the one with
    // this serial, whatever else waits there.
    std::string serial;
    // The bootloader is checked every 2000 ms while the pauses counted stay below this; one
    // check for 0 and below.
    int bootloaderWaitMs = UpdateOptions::kDefaultBootloaderWaitMs;
};

enum class BenchOutcome {
    Done,         // the final status is the command's success text
    Failed,       // anything else that was tried
    NotOffered,   // the kind's bootloader cannot do it: nothing was opened
    Interrupted,  // the watched flag ended it
};

// True for the four bench tasks.
bool isBenchTask(HandlerTask task);

class BenchOperations {
  public:
    // Failure code beside the bootloaders' (HalfKay's 1; KBOOT's 11, 31-34, 51-54, 60-66).
    static constexpr int kUnwritableFile = 2;

    BenchOperations(const DeviceCatalogue& catalogue, MainWindow& window, ToolServices& services,
                    Pause& pause);

    BenchOutcome run(const BenchRequest& request);

    // The last read into a file forced its folder's new entry to the disk; false when only
    // that failed, so the file is there but a power cut could still lose it.
    bool fileFolderForced() const { return fileFolderForced_; }

  private:
    SearchResult waitForBootloader(const BenchRequest& request, FoundBootloader& found);
    BenchOutcome fail(const BenchRequest& request, Fault fault);
    BenchOutcome fail(const BenchRequest& request, int code);
    BenchOutcome ended(const BenchRequest& request, int code);
    BenchOutcome read(const BenchRequest& request, Bootloader& bootloader,
                      const FoundBootloader& found);
    BenchOutcome verify(const BenchRequest& request, Bootloader& bootloader,
                        const FoundBootloader& found, uint32_t length);
    BenchOutcome readFailure(const BenchRequest& request, const Bootloader& bootloader, int code);

    const DeviceCatalogue& catalogue_;
    MainWindow& window_;
    ToolServices& services_;
    Pause& pause_;
    bool fileFolderForced_ = true;
};

}  // namespace orvanta
