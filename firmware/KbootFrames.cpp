#include "firmware/KbootFrames.h"

#include <algorithm>

#include "devices/Bytes.h"

namespace orvanta::kboot {

void buildFrame(Frame frame, ReportId reportId, std::span<const uint8_t> payload) {
    const std::size_t length = std::min(payload.size(), kMaxPayloadLength);
    std::fill(frame.begin(), frame.end(), uint8_t{0});
    frame[0] = reportId;
    putLe16(frame, 2, static_cast<uint16_t>(length));
    std::copy_n(payload.begin(), length, frame.begin() + kHeaderLength);
}

void buildCommandPacket(std::span<uint8_t, kCommandPacketLength> packet, uint8_t tag, uint8_t flags,
                        uint32_t first, uint32_t second) {
    packet[0] = tag;
    packet[1] = flags;
    packet[2] = 0;
    packet[3] = kParameterCount;
    putLe32(packet, 4, first);
    putLe32(packet, 8, second);
}

uint16_t declaredLength(ConstFrame frame) {
    return getLe16(frame, 2);
}

ReportKind classifyReport(ConstFrame frame, int received) {
    if (received < static_cast<int>(kHeaderLength) || frame[0] != kCommandIn) {
        return ReportKind::NoAnswer;
    }
    const int length = declaredLength(frame);
    if (length == 0) {
        return ReportKind::Empty;
    }
    if (length > received - static_cast<int>(kHeaderLength)) {
        return ReportKind::NoAnswer;
    }
    return ReportKind::Answer;
}

int checkGenericResponse(bool answered, ConstFrame frame, uint8_t expectedTag) {
    if (!answered) {
        return kNoAnswer;
    }
    if (frame[kHeaderLength] != kGenericResponseTag) {
        return kNotGenericResponse;
    }
    if (getLe32(frame, kHeaderLength + 8) != expectedTag) {
        return kOtherCommandAnswered;
    }
    if (getLe32(frame, kHeaderLength + 4) != 0) {
        return kCommandRefused;
    }
    return kAnswerOk;
}

int checkPropertyResponse(bool answered, ConstFrame frame) {
    if (!answered) {
        return kNoAnswer;
    }
    const uint8_t tag = frame[kHeaderLength];
    if (tag == kPropertyResponseTag) {
        return kAnswerOk;
    }
    if (tag != kGenericResponseTag) {
        return kNotGenericResponse;
    }
    return getLe32(frame, kHeaderLength + 8) == kGetProperty ? kAnswerOk : kOtherCommandAnswered;
}

int checkReadMemoryResponse(bool answered, ConstFrame frame, uint32_t expectedByteCount) {
    if (!answered) {
        return kNoAnswer;
    }
    const uint8_t tag = frame[kHeaderLength];
    const uint32_t status = getLe32(frame, kHeaderLength + 4);
    if (tag == kGenericResponseTag && getLe32(frame, kHeaderLength + 8) == kReadMemory) {
        // A bootloader that will not read at all says so in a generic response.
        return status != 0 ? kCommandRefused : kNotGenericResponse;
    }
    if (tag != kReadMemoryResponseTag) {
        return kNotGenericResponse;
    }
    if (status != 0) {
        return kCommandRefused;
    }
    if (getLe32(frame, kHeaderLength + 8) != expectedByteCount) {
        return kOtherCommandAnswered;
    }
    return kAnswerOk;
}

std::span<const uint8_t> dataInPayload(ConstFrame frame, int received) {
    if (received < static_cast<int>(kHeaderLength) || frame[0] != kDataIn) {
        return {};
    }
    const int length = declaredLength(frame);
    if (length > received - static_cast<int>(kHeaderLength) ||
        length > static_cast<int>(kMaxPayloadLength)) {
        return {};
    }
    return frame.subspan(kHeaderLength, static_cast<std::size_t>(length));
}

uint32_t eraseByteCount(uint32_t byteCount) {
    const uint32_t partial = byteCount % kEraseGranularity;
    return partial == 0 ? byteCount : byteCount + (kEraseGranularity - partial);
}

}  // namespace orvanta::kboot
