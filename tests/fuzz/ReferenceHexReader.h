#pragma once
// A second Intel HEX reader, written from docs/hex.md alone and kept plain: one character at a
// time over the whole text in memory, no read buffer, no fast path, no line end search. The
// fuzz target compares the loader with it on every input.
#include <cstdint>
#include <string_view>
#include <vector>

namespace orvanta::reference {

struct HexLoad {
    static constexpr uint32_t kImageSize = 0x100000;

    int32_t result = 0;        // the data byte count, or -2
    uint64_t refusedLine = 0;  // with -2: the line, counted from 1; 0: no end-of-file record
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kImageSize, 0xFF);
    std::vector<uint8_t> loaded = std::vector<uint8_t>(kImageSize, 0);
    uint32_t extent = 0;  // the highest loaded address + 1; 0 when nothing is loaded

    // As fresh; costs only the extent loaded.
    void clear();
};

// Loads text as the loader loads a file with this content; load is cleared first.
void loadHexText(std::string_view text, HexLoad& load);

}  // namespace orvanta::reference
