// The client area's height for the device-button cells in use: the fixed height while the
// pictures fill two rows, grown by what a third (or fourth) row needs.
#include <gtest/gtest.h>

#include "app/ClientHeight.h"

namespace orvanta {
namespace {

constexpr int kQtStatusBarPx = 22;
constexpr int kWin32StatusBarPx = 19;

TEST(ClientHeight, GrowsForTheThirdRowAndBeyond) {
    struct Row {
        int cells;
        int qtHeight;
        int win32Height;
    };
    // The sixth cell opens the third row ("Find Devices" takes the first place); 249 is its
    // bottom, 333 the fourth's; 5 pixels under each, then the bar.
    const Row rows[] = {
        {0, 206, 206},  {1, 206, 206},  {2, 206, 206},  {3, 206, 206}, {4, 206, 206},
        {5, 206, 206},  {6, 276, 273},  {7, 276, 273},  {8, 276, 273}, {9, 360, 357},
        {11, 360, 357}, {12, 360, 357}, {-1, 206, 206},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(clientHeightFor(row.cells, kQtStatusBarPx), row.qtHeight) << row.cells;
        EXPECT_EQ(clientHeightFor(row.cells, kWin32StatusBarPx), row.win32Height) << row.cells;
    }
}

TEST(ClientHeight, EveryCellInUseLiesWhollyAboveTheStatusBar) {
    for (int statusBar : {kWin32StatusBarPx, kQtStatusBarPx, 38, 60}) {
        for (int cells = 0; cells <= kDeviceCellCount; ++cells) {
            const int statusBarTop = clientHeightFor(cells, statusBar) - statusBar;
            for (int cell = 0; cell < cells; ++cell) {
                EXPECT_LE(DeviceButtonCells[cell].y + kDeviceButtonHeightPx, statusBarTop)
                    << cells << " cells, cell " << cell << ", bar " << statusBar;
            }
            // Taller than the fixed client area only by what the cells need.
            if (clientHeightFor(cells, statusBar) > kClientHeightPx) {
                EXPECT_EQ(statusBarTop - kDeviceRowGapPx,
                          DeviceButtonCells[cells - 1].y + kDeviceButtonHeightPx);
            }
        }
    }
}

}  // namespace
}  // namespace orvanta
