#pragma once
// The preset and wavetable memory of a simulated running instrument: per area and preset
// index the messages of its dump answer (DataHeader, RawData..., DataEnd), and the wavetable
// messages. It outlives the instrument's restarts; not synchronised (the running instrument
// changes it while it handles a message; read it between transfers).
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "devices/DeviceKind.h"
#include "presets/PresetMessage.h"

namespace orvanta::sim {

// How a kind keeps its presets, decided by its features: FeaturePresets 256 presets in areas
// 0 and 2 (answers of 22 and 21 messages); FeatureBanks two banks of 64 presets in areas 0 to
// 3 (answers of 149 messages) and 64 wavetables; other kinds nothing.
struct PresetLayout {
    std::vector<uint16_t> areas;
    uint16_t presetCount = 0;
    uint16_t answerLength[4] = {0, 0, 0, 0};
    bool wavetables = false;

    static PresetLayout of(const DeviceKind& kind);
    bool holds(uint16_t area, uint16_t index) const;
};

class PresetMemory {
  public:
    using Record = std::vector<PresetMessage>;

    // Wavetable uploads: per table kWavetableDataMessages messages of code 0x0005 (bytes 2-3
    // table, 4-5 message number), then one 0x0006 (bytes 2-3 table), which is acknowledged.
    static constexpr uint16_t kWavetableDataCode = 0x0005;
    static constexpr uint16_t kWavetableEndCode = 0x0006;
    static constexpr int kWavetableCount = 64;
    static constexpr int kWavetableDataMessages = 249;

    bool isFormatted() const { return formatted_; }
    // Fills the kind's areas with its factory presets and wavetables (deterministic).
    void format(const DeviceKind& kind);

    // The stored answer of this area and index; null when there is none.
    const Record* record(uint16_t area, uint16_t index) const;
    void store(uint16_t area, uint16_t index, Record messages);
    std::size_t recordCount() const { return records_.size(); }
    const std::vector<PresetMessage>& wavetables() const { return wavetables_; }
    void storeWavetables(std::vector<PresetMessage> messages);

    // A file of this memory (layout in docs/presets.md), replacing any earlier one whole;
    // false, and an earlier file unchanged, when it cannot be written.
    bool saveTo(const std::string& path) const;
    // Replaces the whole memory with the file's; false, and the memory unchanged, when the
    // file cannot be read, is no regular file or is not such a file.
    bool loadFrom(const std::string& path);

    bool operator==(const PresetMemory&) const = default;

    // Factory content: the dump answer of one area and index of the kind.
    static Record factoryRecord(const DeviceKind& kind, uint16_t area, uint16_t index);
    // A full set of wavetable messages (kWavetableCount tables), varied by seed.
    static std::vector<PresetMessage> wavetableMessages(uint32_t seed);
    // A wavetable file's bytes: setPcConnection enter, wavetableMessages(seed), leave.
    static std::vector<uint8_t> wavetableFile(uint32_t seed);

  private:
    bool formatted_ = false;
    std::map<std::pair<uint16_t, uint16_t>, Record> records_;
    std::vector<PresetMessage> wavetables_;
};

}  // namespace orvanta::sim
