#pragma once
// A firmware image on the heap (1.1 MiB: too large for the stack), placed where the platform
// makes loading it cheapest.
#include <memory>

#include "firmware/FirmwareImage.h"

namespace orvanta {

struct FirmwareImageRelease {
    // False when the image came from plain new, true when from the platform's own storage.
    bool platformStorage = false;
    void operator()(FirmwareImage* image) const;
};

using FirmwareImagePointer = std::unique_ptr<FirmwareImage, FirmwareImageRelease>;

// An empty image; never null (std::bad_alloc when memory runs out).
FirmwareImagePointer makeFirmwareImage();

}  // namespace orvanta
