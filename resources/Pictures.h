#pragma once
// The kinds' device-button pictures and the program icon, built into the program.
#include <QIcon>
#include <QString>
#include <cstdint>

namespace orvanta {

// Resource path of the 100 x 75 picture with this number (a kind's pictureId).
QString picturePath(int32_t pictureId);
// The program icon at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon programIcon();

}  // namespace orvanta
