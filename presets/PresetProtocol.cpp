#include "presets/PresetProtocol.h"

#include "devices/Bytes.h"

namespace orvanta::PresetProtocol {

uint16_t codeOf(std::span<const uint8_t, 64> message) {
    return getLe16(message, 0);
}

uint16_t areaOf(std::span<const uint8_t, 64> message) {
    return getLe16(message, 4);
}

uint16_t ackOf(std::span<const uint8_t> reply) {
    return reply.size() < 4 ? 0 : getLe16(reply, 2);
}

PresetMessage setPcConnection(uint16_t state) {
    PresetMessage message{};
    putLe16(message, 0, static_cast<uint16_t>(PresetCode::SetPcConnection));
    putLe16(message, 2, state);
    return message;
}

PresetMessage dumpRequest(uint16_t area, uint16_t index) {
    PresetMessage message{};
    putLe16(message, 0, static_cast<uint16_t>(PresetCode::DumpRequest));
    putLe16(message, 2, area);
    putLe16(message, 4, index);
    return message;
}

uint16_t areaForBank(uint16_t area, int32_t bank) {
    if (bank < 0) {
        return area;
    }
    const auto b = static_cast<uint16_t>(bank);
    if (area == 0 || area == 1) {
        return b;
    }
    if (area == 2 || area == 3) {
        return static_cast<uint16_t>(b + 2);
    }
    return area;
}

void rewriteForBank(PresetMessage& message, int32_t bank) {
    if (bank < 0 || codeOf(message) != static_cast<uint16_t>(PresetCode::DataHeader)) {
        return;
    }
    putLe16(message, 4, areaForBank(areaOf(message), bank));
}

}  // namespace orvanta::PresetProtocol
