#pragma once
// KBOOT over HID: the 36-byte frames and the 12-byte command packets, built and judged by pure
// functions over byte spans.
#include <cstddef>
#include <cstdint>
#include <span>

namespace orvanta::kboot {

inline constexpr std::size_t kFrameLength = 36;
inline constexpr std::size_t kHeaderLength = 4;
inline constexpr std::size_t kMaxPayloadLength = kFrameLength - kHeaderLength;
inline constexpr std::size_t kCommandPacketLength = 12;
inline constexpr uint8_t kParameterCount = 2;

using Frame = std::span<uint8_t, kFrameLength>;
using ConstFrame = std::span<const uint8_t, kFrameLength>;

enum ReportId : uint8_t {
    kCommandOut = 1,
    kDataOut = 2,
    kCommandIn = 3,
    kDataIn = 4,
};

enum CommandTag : uint8_t {
    kFlashEraseRegion = 0x02,
    kReadMemory = 0x03,
    kWriteMemory = 0x04,
    kGetProperty = 0x07,
    kReset = 0x0B,
};

inline constexpr uint8_t kGenericResponseTag = 0xA0;
inline constexpr uint8_t kPropertyResponseTag = 0xA7;
inline constexpr uint8_t kReadMemoryResponseTag = 0xA3;
inline constexpr uint8_t kFlagHasDataPhase = 0x01;

// Properties asked by the presence check, in the order asked.
enum Property : uint32_t {
    kCurrentVersion = 1,
    kFlashStartAddress = 3,
    kFlashSizeInBytes = 4,
    kFlashSectorSize = 5,
};

// Sub-codes of an answer judged as a generic response.
enum AnswerCheck : int {
    kAnswerOk = 0,
    kNoAnswer = 1,
    kNotGenericResponse = 2,
    kOtherCommandAnswered = 3,
    kCommandRefused = 4,
};

// The bytes every erase covers a whole multiple of.
inline constexpr uint32_t kEraseGranularity = 4096;

// Clears the frame, then writes report id, length and payload (at most 32 bytes; more is cut).
void buildFrame(Frame frame, ReportId reportId, std::span<const uint8_t> payload);

// Tag, flags, 0, parameter count 2, then the two parameters little-endian.
void buildCommandPacket(std::span<uint8_t, kCommandPacketLength> packet, uint8_t tag, uint8_t flags,
                        uint32_t first, uint32_t second);

enum class ReportKind {
    NoAnswer,  // too short, another report id, or a length beyond the bytes received
    Empty,     // a command-in report with length 0: to be skipped
    Answer,    // a payload of answerLength(frame) bytes from byte 4 on
};

// Judges one report as read into frame: received is the read's result (-1, 0 or a count).
ReportKind classifyReport(ConstFrame frame, int received);
uint16_t declaredLength(ConstFrame frame);

// Judges an answer (answered false for none) as the generic response to expectedTag. The fields
// come from their fixed places in the frame, whatever length it declares.
int checkGenericResponse(bool answered, ConstFrame frame, uint8_t expectedTag);

// Judges an answer as the one to GetProperty: a property response, whatever its status (an
// unknown property is still answered), or a generic response naming GetProperty (0); no answer
// (1); another kind of answer (2); a generic response to another command (3). A property
// response names no property, so which of several it answers cannot be told.
int checkPropertyResponse(bool answered, ConstFrame frame);

// Judges the answer to ReadMemory of expectedByteCount bytes: no answer (1); a refusal, as a
// ReadMemory response or a generic response to ReadMemory with a non-zero status (4); another
// kind of answer (2); a response that announces another byte count (3); else 0.
int checkReadMemoryResponse(bool answered, ConstFrame frame, uint32_t expectedByteCount);

// The payload of a data-in report (report id 4) as read into frame, or an empty span when it is
// not one: too short, another report id, no data, or a length beyond the bytes received.
std::span<const uint8_t> dataInPayload(ConstFrame frame, int received);

// byteCount rounded up to a whole multiple of kEraseGranularity.
uint32_t eraseByteCount(uint32_t byteCount);

}  // namespace orvanta::kboot
