#pragma once
// The least time each paced transfer can take on a USB full-speed interrupt endpoint
// (bInterval 1): the reports each way, counted from the protocols, one 1 ms frame each, and
// the waits the protocols prescribe. In every transfer here each report waits for the one
// before it (an answer comes after its request, the next request after the last answer), so
// no two share a frame and the frames add up.
#include <cstdint>

#include "devices/KnownKinds.h"
#include "firmware/KbootClient.h"
#include "sim/BusPace.h"
#include "sim/HalfKayBootloader.h"

namespace orvanta::bench {

struct ProtocolCounts {
    int64_t out = 0;
    int64_t in = 0;
    int64_t waitsMs = 0;  // prescribed pauses, time-outs and the bootloader's erase

    int64_t boundMs() const { return (out + in) * sim::kUsbFrameMs + waitsMs; }
};

// KBOOT: the presence check before the work asks four properties, each answered.
inline constexpr int64_t kKbootPresenceQueries = 4;

inline int64_t kbootDataFrames(int64_t bytes) {
    return (bytes + KbootClient::kDataChunkBytes - 1) / KbootClient::kDataChunkBytes;
}

// Erase, WriteMemory, the data frames, Reset; each command answered, and the data once.
inline ProtocolCounts kbootUpdate(int64_t bytes) {
    return {kKbootPresenceQueries + 3 + kbootDataFrames(bytes), kKbootPresenceQueries + 3 + 1, 0};
}

// read and verify: ReadMemory, answered, then the data frames and the final answer.
inline ProtocolCounts kbootRead(int64_t bytes) {
    return {kKbootPresenceQueries + 1, kKbootPresenceQueries + 1 + kbootDataFrames(bytes) + 1, 0};
}

// One block report per block of the flash and the reboot frame; nothing comes back. The
// simulated bootloader erases the whole flash before it takes the first block.
inline ProtocolCounts halfKayUpdate(const DeviceKind& kind) {
    return {static_cast<int64_t>(kind.flashSize / kind.blockSize) + 1, 0,
            sim::HalfKayBootloader::kDefaultFirstBlockDelayMs};
}

// The preset transfers: before the work the tool checks once whether the instrument waits in
// its KBOOT bootloader (one GetProperty, which a running instrument leaves to its 1000 ms
// time-out); then it enters the PC connection and leaves it, each acknowledged.
inline constexpr int64_t kRunningCheckOut = 1;
inline constexpr int64_t kRunningCheckMs = KbootClient::kAnswerTimeoutMs;
inline constexpr int64_t kConnectionMessages = 2;

// Presets in areas, each area's answer so many messages (header, raw data, data end).
struct PresetLayout {
    int64_t presets;
    int64_t areas;
    int64_t messagesPerPreset;  // over all its areas
};
inline constexpr PresetLayout kBrioPresets{256, 2, 22 + 21};
inline constexpr PresetLayout kNimbusBank{64, 2, 149 + 149};
// Per wavetable: 249 data messages and its end, which is acknowledged.
inline constexpr int64_t kWavetables = 64;
inline constexpr int64_t kMessagesPerWavetable = 249 + 1;

// A dump request per preset and area; the answers.
inline ProtocolCounts presetSave(const PresetLayout& layout) {
    return {kRunningCheckOut + kConnectionMessages + layout.presets * layout.areas,
            kConnectionMessages + layout.presets * layout.messagesPerPreset, kRunningCheckMs};
}

// The file's messages; each record's data end acknowledged.
inline ProtocolCounts presetLoad(const PresetLayout& layout) {
    return {kRunningCheckOut + kConnectionMessages + layout.presets * layout.messagesPerPreset,
            kConnectionMessages + layout.presets * layout.areas, kRunningCheckMs};
}

inline ProtocolCounts wavetableLoad() {
    return {kRunningCheckOut + kConnectionMessages + kWavetables * kMessagesPerWavetable,
            kConnectionMessages + kWavetables, kRunningCheckMs};
}

}  // namespace orvanta::bench
