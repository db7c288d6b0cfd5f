#pragma once
// The kinds' device-button pictures and the program icon, built into the program.
#include <QIcon>
#include <QString>
#include <cstdint>

namespace orvanta {

// Resource path of the 100 x 75 picture with this number (a kind's pictureId); at a scale
// above 1, of the same drawn at that many times the pixels.
QString picturePath(int32_t pictureId, int scale = 1);
// The picture at every scale it is drawn at, each with its device pixel ratio: a button shows
// the one drawn for its screen's ratio.
QIcon pictureIcon(int32_t pictureId);
// The program icon at 16, 24, 32, 48, 64, 128 and 256 pixels.
QIcon programIcon();

}  // namespace orvanta
