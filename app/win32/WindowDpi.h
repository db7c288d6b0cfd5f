#pragma once
// The window's dots per inch and the layout's pixels scaled to them. The calls of per-monitor
// awareness came with Windows 10; on 8 and 8.1 the screen's DPI stands in for the window's.
#include <windows.h>

namespace orvanta {

// The DPI the layout's pixels are drawn for: 100 %.
inline constexpr UINT kLayoutDpi = USER_DEFAULT_SCREEN_DPI;

// Asks for per-monitor awareness (version 2, else 1) where the manifest did not give it.
void becomePerMonitorDpiAware();
// The DPI of window, or of the screen where the system has no per-window DPI.
UINT dpiOfWindow(HWND window);
// The DPI of the primary screen, for a window not yet made.
UINT dpiOfScreen();

// The system's status bar font made for dpi; nullptr when none can be made.
HFONT createStatusFont(UINT dpi);

// Layout pixels at dpi, rounded to the nearest.
inline int scaledPx(int layoutPx, UINT dpi) {
    return MulDiv(layoutPx, static_cast<int>(dpi), static_cast<int>(kLayoutDpi));
}
// Pixels at dpi in layout pixels, rounded up: what a layout must leave for them.
inline int layoutPxCovering(int px, UINT dpi) {
    const int dpiValue = static_cast<int>(dpi);
    return (px * static_cast<int>(kLayoutDpi) + dpiValue - 1) / dpiValue;
}

}  // namespace orvanta
