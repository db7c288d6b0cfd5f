#include "app/win32/PictureResources.h"

#include "app/WindowLayout.h"
#include "app/win32/WindowDpi.h"

namespace orvanta {

HIMAGELIST pictureListAt(HINSTANCE instance, int pictureId, UINT dpi) {
    const int width = scaledPx(kPictureWidthPx, dpi);
    const int height = scaledPx(kPictureHeightPx, dpi);
    // Between the drawn scales (125 %, 150 %) the next finer drawing is shrunk; only above
    // 300 % is the finest one enlarged.
    auto* picture = static_cast<HBITMAP>(
        LoadImageW(instance, MAKEINTRESOURCEW(pictureResource(pictureId, pictureScaleFor(dpi))),
                   IMAGE_BITMAP, width, height, LR_CREATEDIBSECTION));
    if (picture == nullptr) {
        return nullptr;
    }
    HIMAGELIST list = ImageList_Create(width, height, ILC_COLOR24, 1, 1);
    if (list != nullptr && ImageList_Add(list, picture, nullptr) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    DeleteObject(picture);
    return list;
}

}  // namespace orvanta
