#pragma once
// Pure builders and readers of preset messages; no device, no file.
#include <cstdint>
#include <span>

#include "presets/PresetMessage.h"

namespace orvanta::PresetProtocol {

// The code in bytes 0-1.
uint16_t codeOf(std::span<const uint8_t, 64> message);
// The `area` of a data header, bytes 4-5.
uint16_t areaOf(std::span<const uint8_t, 64> message);
// The acknowledgement value of a reply, bytes 2-3; 0 for a reply shorter than 4 bytes.
uint16_t ackOf(std::span<const uint8_t> reply);

// What one message of a dump answer is to the request for area and index: the answer is a
// DataHeader naming both (bytes 2-3 index, 4-5 area), raw data, and a DataEnd. Anything else,
// such as a header of another preset or a reply meant for another program, is foreign.
enum class AnswerPart { Header, Data, End, Foreign };
AnswerPart judgeAnswerPart(std::span<const uint8_t, 64> message, uint16_t area, uint16_t index,
                           bool headerSeen);
// Whether a reply answers a message of sentCode: it carries that code in bytes 0-1. A reply
// shorter than 2 bytes answers nothing.
bool repliesTo(std::span<const uint8_t> reply, uint16_t sentCode);

// State 1 enters the PC connection, 0 leaves it.
PresetMessage setPcConnection(uint16_t state);
PresetMessage dumpRequest(uint16_t area, uint16_t index);

// The area a data header carries when it is loaded into `bank` (-1: as it stands).
uint16_t areaForBank(uint16_t area, int32_t bank);
// Rewrites the area of a DataHeader message for `bank`; other codes, and bank -1, unchanged.
void rewriteForBank(PresetMessage& message, int32_t bank);

}  // namespace orvanta::PresetProtocol
