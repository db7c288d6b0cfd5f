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

AnswerPart judgeAnswerPart(std::span<const uint8_t, 64> message, uint16_t area, uint16_t index,
                           bool headerSeen) {
    const uint16_t code = codeOf(message);
    if (!headerSeen) {
        const bool ours = code == static_cast<uint16_t>(PresetCode::DataHeader) &&
                          getLe16(message, 2) == index && areaOf(message) == area;
        return ours ? AnswerPart::Header : AnswerPart::Foreign;
    }
    switch (code) {
        case static_cast<uint16_t>(PresetCode::RawData):
            return AnswerPart::Data;
        case static_cast<uint16_t>(PresetCode::DataEnd):
            return AnswerPart::End;
        default:
            // A second header before the DataEnd is another preset's, whatever it names.
            return AnswerPart::Foreign;
    }
}

bool repliesTo(std::span<const uint8_t> reply, uint16_t sentCode) {
    return reply.size() >= 2 && getLe16(reply, 0) == sentCode;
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
