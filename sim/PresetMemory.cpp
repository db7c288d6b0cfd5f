#include "sim/PresetMemory.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "devices/Bytes.h"
#include "files/FileSystem.h"
#include "files/ReplacingFile.h"

namespace orvanta::sim {

namespace {

constexpr char kFileMagic[8] = {'O', 'R', 'V', 'P', 'M', 'E', 'M', '1'};
constexpr std::size_t kMessageBytes = 64;

uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Fills bytes [from, 64) with a sequence that depends only on seed.
void fillPattern(PresetMessage& message, std::size_t from, uint32_t seed) {
    uint32_t state = mix(seed) | 1u;
    for (std::size_t i = from; i < message.size(); ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        message[i] = static_cast<uint8_t>(state);
    }
}

PresetMessage makeMessage(uint16_t code, uint16_t first, uint16_t second, uint32_t seed) {
    PresetMessage message{};
    putLe16(message, 0, code);
    putLe16(message, 2, first);
    putLe16(message, 4, second);
    fillPattern(message, 6, seed);
    return message;
}

uint32_t seedOf(const DeviceKind& kind, uint16_t area, uint16_t index, uint32_t n) {
    return mix(mix(mix(kind.vendorId << 16 ^ kind.productId) ^ (uint32_t{area} << 16 | index)) ^ n);
}

using FilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

bool writeLe(files::ReplacingFile& file, uint32_t value, std::size_t bytes) {
    uint8_t buffer[4];
    putLe32(buffer, 0, value);
    return file.append(std::span<const uint8_t>(buffer, bytes));
}

bool readLe(std::FILE* file, uint32_t& value, std::size_t bytes) {
    uint8_t buffer[4] = {0, 0, 0, 0};
    if (std::fread(buffer, 1, bytes, file) != bytes) {
        return false;
    }
    value = getLe32(buffer, 0);
    return true;
}

bool writeMessages(files::ReplacingFile& file, const std::vector<PresetMessage>& messages) {
    if (!writeLe(file, static_cast<uint32_t>(messages.size()), 4)) {
        return false;
    }
    for (const PresetMessage& message : messages) {
        if (!file.append(message)) {
            return false;
        }
    }
    return true;
}

// Reads a count and that many messages; the count is checked against the bytes left so a
// damaged file cannot make it allocate without bound.
bool readMessages(std::FILE* file, long fileSize, std::vector<PresetMessage>& messages) {
    uint32_t count = 0;
    if (!readLe(file, count, 4)) {
        return false;
    }
    const long left = fileSize - std::ftell(file);
    if (left < 0 || count > static_cast<unsigned long>(left) / kMessageBytes) {
        return false;
    }
    messages.resize(count);
    for (PresetMessage& message : messages) {
        if (std::fread(message.data(), 1, message.size(), file) != message.size()) {
            return false;
        }
    }
    return true;
}

}  // namespace

PresetLayout PresetLayout::of(const DeviceKind& kind) {
    PresetLayout layout;
    if (kind.has(DeviceKind::FeaturePresets)) {
        layout.areas = {0, 2};
        layout.presetCount = 256;
        layout.answerLength[0] = 22;
        layout.answerLength[2] = 21;
    } else if (kind.has(DeviceKind::FeatureBanks)) {
        layout.areas = {0, 1, 2, 3};
        layout.presetCount = 64;
        std::fill(std::begin(layout.answerLength), std::end(layout.answerLength), 149);
        layout.wavetables = true;
    }
    return layout;
}

bool PresetLayout::holds(uint16_t area, uint16_t index) const {
    return index < presetCount && std::find(areas.begin(), areas.end(), area) != areas.end();
}

PresetMemory::Record PresetMemory::factoryRecord(const DeviceKind& kind, uint16_t area,
                                                 uint16_t index) {
    const PresetLayout layout = PresetLayout::of(kind);
    Record record;
    if (!layout.holds(area, index)) {
        return record;
    }
    const uint16_t length = layout.answerLength[area];
    record.reserve(length);
    record.push_back(makeMessage(static_cast<uint16_t>(PresetCode::DataHeader), index, area,
                                 seedOf(kind, area, index, 0)));
    for (uint32_t n = 1; n + 1 < length; ++n) {
        record.push_back(makeMessage(static_cast<uint16_t>(PresetCode::RawData),
                                     static_cast<uint16_t>(n), 0, seedOf(kind, area, index, n)));
    }
    PresetMessage end{};
    putLe16(end, 0, static_cast<uint16_t>(PresetCode::DataEnd));
    putLe16(end, 2, length);
    record.push_back(end);
    return record;
}

std::vector<PresetMessage> PresetMemory::wavetableMessages(uint32_t seed) {
    std::vector<PresetMessage> messages;
    messages.reserve(kWavetableCount * (kWavetableDataMessages + 1));
    for (uint16_t table = 0; table < kWavetableCount; ++table) {
        for (uint16_t n = 0; n < kWavetableDataMessages; ++n) {
            messages.push_back(
                makeMessage(kWavetableDataCode, table, n, mix(seed) ^ (uint32_t{table} << 16 | n)));
        }
        PresetMessage end{};
        putLe16(end, 0, kWavetableEndCode);
        putLe16(end, 2, table);
        messages.push_back(end);
    }
    return messages;
}

std::vector<uint8_t> PresetMemory::wavetableFile(uint32_t seed) {
    std::vector<PresetMessage> messages = wavetableMessages(seed);
    std::vector<uint8_t> bytes;
    bytes.reserve((messages.size() + 2) * kMessageBytes);
    auto add = [&](const PresetMessage& message) {
        bytes.insert(bytes.end(), message.begin(), message.end());
    };
    PresetMessage pc{};
    putLe16(pc, 0, static_cast<uint16_t>(PresetCode::SetPcConnection));
    putLe16(pc, 2, 1);
    add(pc);
    std::for_each(messages.begin(), messages.end(), add);
    putLe16(pc, 2, 0);
    add(pc);
    return bytes;
}

void PresetMemory::format(const DeviceKind& kind) {
    const PresetLayout layout = PresetLayout::of(kind);
    records_.clear();
    for (uint16_t area : layout.areas) {
        for (uint16_t index = 0; index < layout.presetCount; ++index) {
            records_[{area, index}] = factoryRecord(kind, area, index);
        }
    }
    wavetables_ =
        layout.wavetables ? wavetableMessages(kind.productId) : std::vector<PresetMessage>{};
    formatted_ = true;
}

const PresetMemory::Record* PresetMemory::record(uint16_t area, uint16_t index) const {
    auto it = records_.find({area, index});
    return it == records_.end() ? nullptr : &it->second;
}

void PresetMemory::store(uint16_t area, uint16_t index, Record messages) {
    records_[{area, index}] = std::move(messages);
    formatted_ = true;
}

void PresetMemory::storeWavetables(std::vector<PresetMessage> messages) {
    wavetables_ = std::move(messages);
    formatted_ = true;
}

bool PresetMemory::saveTo(const std::string& path) const {
    files::ReplacingFile file;
    if (!file.create(path)) {
        return false;
    }
    bool ok = file.append(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(kFileMagic),
                                                   sizeof kFileMagic)) &&
              writeLe(file, static_cast<uint32_t>(records_.size()), 4);
    for (const auto& [key, messages] : records_) {
        ok = ok && writeLe(file, key.first, 2) && writeLe(file, key.second, 2) &&
             writeMessages(file, messages);
    }
    ok = ok && writeMessages(file, wavetables_);
    return ok && file.commit();
}

bool PresetMemory::loadFrom(const std::string& path) {
    FilePtr file(files::openRegularFile(path.c_str()), &std::fclose);
    if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) {
        return false;
    }
    const long size = std::ftell(file.get());
    std::rewind(file.get());
    char magic[sizeof kFileMagic];
    uint32_t count = 0;
    if (size < 0 || std::fread(magic, 1, sizeof magic, file.get()) != sizeof magic ||
        std::memcmp(magic, kFileMagic, sizeof magic) != 0 || !readLe(file.get(), count, 4)) {
        return false;
    }
    PresetMemory loaded;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t area = 0;
        uint32_t index = 0;
        Record messages;
        if (!readLe(file.get(), area, 2) || !readLe(file.get(), index, 2) ||
            !readMessages(file.get(), size, messages)) {
            return false;
        }
        loaded.records_[{static_cast<uint16_t>(area), static_cast<uint16_t>(index)}] =
            std::move(messages);
    }
    if (!readMessages(file.get(), size, loaded.wavetables_) || std::ftell(file.get()) != size) {
        return false;
    }
    loaded.formatted_ = true;
    *this = std::move(loaded);
    return true;
}

}  // namespace orvanta::sim
