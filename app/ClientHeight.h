#pragma once
// How tall the client area must be for the device-button cells in use: the window grows for a
// third row of pictures, which the fixed client area would leave under its status bar.
#include <algorithm>
#include <iterator>

#include "app/MainWindow.h"
#include "app/WindowLayout.h"

namespace orvanta {

inline constexpr int kDeviceCellCount = static_cast<int>(std::size(DeviceButtonCells));
// Between one row of pictures and the next, and kept between the last row and the status bar.
inline constexpr int kDeviceRowGapPx =
    DeviceButtonCells[3].y - (DeviceButtonCells[0].y + kDeviceButtonHeightPx);

// The client height in layout pixels for the first cellsInUse cells above a status bar of
// statusBarHeightPx: never less than the fixed kClientHeightPx.
constexpr int clientHeightFor(int cellsInUse, int statusBarHeightPx) {
    const int cells = std::clamp(cellsInUse, 0, kDeviceCellCount);
    if (cells == 0) {
        return kClientHeightPx;
    }
    const int lastRowBottom = DeviceButtonCells[cells - 1].y + kDeviceButtonHeightPx;
    return std::max(kClientHeightPx, lastRowBottom + kDeviceRowGapPx + statusBarHeightPx);
}

}  // namespace orvanta
