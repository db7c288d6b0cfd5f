#pragma once
// The size the kinds' pictures are drawn at and shown at on the device buttons.

namespace orvanta {

inline constexpr int kPictureWidthPx = 100;
inline constexpr int kPictureHeightPx = 75;

}  // namespace orvanta
