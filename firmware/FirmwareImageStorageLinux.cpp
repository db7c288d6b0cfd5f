#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "firmware/FirmwareImageStorage.h"

namespace orvanta {
namespace {

// A load touches the whole image, and a process that loads once pays a page fault for each
// of its 4 KiB pages (some 300); backed by one huge page where the system offers them, it
// costs one.
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kImageStorage =
    (sizeof(FirmwareImage) + kHugePage - 1) / kHugePage * kHugePage;

}  // namespace

void FirmwareImageRelease::operator()(FirmwareImage* image) const {
    if (!platformStorage) {
        delete image;
        return;
    }
    image->~FirmwareImage();
    std::free(image);
}

FirmwareImagePointer makeFirmwareImage() {
    void* storage = std::aligned_alloc(kHugePage, kImageStorage);
    if (storage == nullptr) {
        return FirmwareImagePointer(new FirmwareImage(), FirmwareImageRelease{false});
    }
    madvise(storage, kImageStorage, MADV_HUGEPAGE);
    return FirmwareImagePointer(new (storage) FirmwareImage(), FirmwareImageRelease{true});
}

}  // namespace orvanta
