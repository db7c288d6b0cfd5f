#pragma once
#include <cstdint>
#include <string_view>

#include "firmware/FirmwareImage.h"

namespace orvanta {

// Reads Intel HEX text into the firmware image. Worker thread only.
class IntelHexReader {
  public:
    explicit IntelHexReader(FirmwareImage& image) : image_(image) {}

    // The data byte count (0 or more) with out set to the image's bytes; -1 when the file
    // cannot be opened, -2 when a line is not an acceptable record (out unchanged then).
    int32_t load(const char* path, const uint8_t*& out);
    // One line with its line end: true when taken (stored, applied or ignored).
    bool parseLine(std::string_view line);

    FirmwareImage& image() { return image_; }

  private:
    FirmwareImage& image_;
};

}  // namespace orvanta
