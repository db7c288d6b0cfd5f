#include "resources/Pictures.h"

#include <QPixmap>

#include "resources/PictureSize.h"

// The resources live in a static library, so nothing registers them unless called. Outside
// any namespace, as the resource macro needs.
static void registerPictures() {
    static const bool registered = [] {
        Q_INIT_RESOURCE(orvanta_pictures);
        return true;
    }();
    (void)registered;
}

namespace {

constexpr int kIconSizesPx[] = {16, 24, 32, 48, 64, 128, 256};

}  // namespace

namespace orvanta {

QString picturePath(int32_t pictureId, int scale) {
    registerPictures();
    if (scale == 1) {
        return QStringLiteral(":/pictures/%1.png").arg(pictureId);
    }
    return QStringLiteral(":/pictures/%1@%2x.png").arg(pictureId).arg(scale);
}

QIcon pictureIcon(int32_t pictureId) {
    QIcon icon;
    for (int scale : kPictureScales) {
        QPixmap picture(picturePath(pictureId, scale));
        if (!picture.isNull()) {
            picture.setDevicePixelRatio(scale);
            icon.addPixmap(picture);
        }
    }
    return icon;
}

QIcon programIcon() {
    registerPictures();
    QIcon icon;
    for (int size : kIconSizesPx) {
        icon.addFile(QStringLiteral(":/icon/%1.png").arg(size), QSize(size, size));
    }
    return icon;
}

}  // namespace orvanta
