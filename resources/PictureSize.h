#pragma once
// The size the kinds' pictures are drawn at and shown at on the device buttons.

namespace orvanta {

inline constexpr int kPictureWidthPx = 100;
inline constexpr int kPictureHeightPx = 75;
// The scales each picture is drawn at: a screen at 200 % or 300 % shows the finer drawing.
inline constexpr int kPictureScales[] = {1, 2, 3};

}  // namespace orvanta
