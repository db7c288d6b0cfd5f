#pragma once
// The main window's size, place and controls as both front ends lay them out, kept apart from
// any toolkit so tests can check them.

#include "resources/PictureSize.h"

namespace orvanta {

// The outer window, frame included, and the client area that a frame of a 3-pixel border
// and a 26-pixel title bar (border included) leaves of it. Qt sizes the client area.
inline constexpr int kWindowWidthPx = 350;
inline constexpr int kWindowHeightPx = 235;
inline constexpr int kClientWidthPx = 344;
inline constexpr int kClientHeightPx = 206;
// The version text's part at the right end of the status bar.
inline constexpr int kVersionPartWidthPx = 40;

// The controls' identifiers and the sizes that do not depend on the toolkit.
inline constexpr int kStatusBarIdentifier = 211;
inline constexpr int kFirstOperationIdentifier = 201;
inline constexpr int kProgressBarIdentifier = 221;
inline constexpr int kFirstDeviceIdentifier = 301;
inline constexpr int kDeviceIdentifierStep = 4;
inline constexpr int kOperationButtonCount = 7;  // slot 7 has no button
// "Back up first", the check box under "Update", shown with it.
inline constexpr int kBackUpFirstIdentifier = 231;
inline constexpr int kButtonFontCellHeightPx = 14;
inline constexpr int kDeviceButtonWidthPx = 104;
inline constexpr int kDeviceButtonHeightPx = 79;

// A control's place and size in the client area, and the text it starts with.
struct ButtonPlace {
    int x;
    int y;
    int width;
    int height;
    const char* text;
};

// The operation buttons by slot; slots 2 to 6 get their texts from the handlers.
inline constexpr ButtonPlace kOperationPlaces[kOperationButtonCount] = {
    {10, 2, 104, 79, "Find Devices"}, {10, 86, 104, 51, "Update"}, {116, 86, 104, 24, ""},
    {222, 86, 104, 24, ""},           {116, 113, 104, 24, ""},     {222, 113, 104, 24, ""},
    {169, 141, 104, 24, ""},
};
// "Update" spans the first two rows of the buttons beside it; the check box takes the third.
inline constexpr ButtonPlace kBackUpFirstPlace = {10, 141, 104, 24, "Back up first"};
inline constexpr ButtonPlace kProgressBarPlacePx = {222, 32, 104, 20, ""};
// "Cancel" under the progress bar, shown while the bar runs waiting for the bootloader.
inline constexpr int kCancelIdentifier = 232;
inline constexpr ButtonPlace kCancelPlace = {222, 56, 104, 24, "Cancel"};
// The bar's percentage as text above it, where a toolkit's bar draws none of its own.
inline constexpr int kProgressTextIdentifier = 222;
inline constexpr ButtonPlace kProgressTextPlacePx = {222, 12, 104, 18, ""};

struct WindowPlace {
    int x;
    int y;
};

// Top-left corner of the outer window in the middle of a screen of this size; signed
// division, so a screen smaller than the window gives a negative place.
constexpr WindowPlace centredWindowPlace(int screenWidth, int screenHeight) {
    return {(screenWidth - kWindowWidthPx) / 2, (screenHeight - kWindowHeightPx) / 2};
}
// The same for a window of this outer size (the layout's scaled to a screen's DPI).
constexpr WindowPlace centredWindowPlace(int screenWidth, int screenHeight, int windowWidth,
                                         int windowHeight) {
    return {(screenWidth - windowWidth) / 2, (screenHeight - windowHeight) / 2};
}

}  // namespace orvanta
