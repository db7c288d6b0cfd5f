#pragma once
// Shared pieces of the preset tests: a scratch folder, whole-file reads and writes, and a
// tool with one simulated running instrument of a kind, found and selected.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "presets/PresetMessage.h"
#include "sim/RunningInstrument.h"
#include "sim/SimulatedInstrument.h"
#include "tests/support/ToolFixture.h"

namespace orvanta::testing {

class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::string path(const std::string& name) const { return (root_ / name).string(); }
    // Names of the files in the folder, sorted.
    std::vector<std::string> names() const;

  private:
    std::filesystem::path root_;
};

std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// A file of this many bytes (sparse, all zero).
void writeSized(const std::string& path, long size);
std::vector<uint8_t> flatten(const std::vector<PresetMessage>& messages);

struct RunningTool {
    // Before each preset operation the bootloader check asks the kind's own ids for a KBOOT
    // property once: one write, which the running instrument ignores, and one answer
    // time-out.
    static constexpr int64_t kBootloaderCheckWrites = 1;
    static constexpr int64_t kBootloaderCheckWaitMs = 1000;

    explicit RunningTool(uint32_t kindIndex)
        : instrument(tool.bus, tool.catalogue().kindAt(kindIndex)) {
        instrument.switchTo(sim::InstrumentMode::Running);
        tool.findAndSelect(kindIndex);
        statusMark = tool.window.statuses().size();
        progressMark = tool.window.progressHistory().size();
    }
    // Status texts and bar positions since the kind was selected.
    std::vector<std::string> statuses() const {
        auto all = tool.window.statuses();
        return {all.begin() + static_cast<std::ptrdiff_t>(statusMark), all.end()};
    }
    std::vector<int> progress() const {
        auto all = tool.window.progressHistory();
        return {all.begin() + static_cast<std::ptrdiff_t>(progressMark), all.end()};
    }
    sim::RunningInstrument& device() {
        return dynamic_cast<sim::RunningInstrument&>(*instrument.device());
    }
    std::string file(const std::string& name) const { return folder.path(name); }

    Tool tool;
    sim::SimulatedInstrument instrument;
    ScratchFolder folder;
    std::size_t statusMark = 0;
    std::size_t progressMark = 0;
};

}  // namespace orvanta::testing
