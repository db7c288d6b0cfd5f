#pragma once
// The kinds' pictures among the program's bitmaps: each drawn at 1, 2 and 3 times the layout's
// pixels (cmake/WindowsPrograms.cmake numbers them), and the one to show at a DPI.
#include <windows.h>

#include <commctrl.h>

namespace orvanta {

// A picture's bitmap at scale 1 has the picture's number; each scale above adds this.
inline constexpr int kPictureScaleResourceStep = 1000;
inline constexpr int kLargestPictureScale = 3;

constexpr int pictureResource(int pictureId, int scale) {
    return pictureId + kPictureScaleResourceStep * (scale - 1);
}

// The smallest scale drawn with at least the pixels dpi needs, else the largest.
constexpr int pictureScaleFor(UINT dpi) {
    for (int scale = 1; scale < kLargestPictureScale; ++scale) {
        if (dpi <= USER_DEFAULT_SCREEN_DPI * static_cast<UINT>(scale)) {
            return scale;
        }
    }
    return kLargestPictureScale;
}

// An image list of the picture at dpi's size (the layout's 100 x 75 scaled), made from the
// bitmap drawn for it; nullptr when it cannot be made.
HIMAGELIST pictureListAt(HINSTANCE instance, int pictureId, UINT dpi);

}  // namespace orvanta
