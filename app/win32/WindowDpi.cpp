#include "app/win32/WindowDpi.h"

namespace orvanta {

namespace {

using SetAwarenessContext = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
using GetWindowDpi = UINT(WINAPI*)(HWND);
using GetParametersForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// A function of user32 that this Windows may lack, or nullptr.
template <typename Function>
Function user32Function(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    if (user32 == nullptr) {
        return nullptr;
    }
    // Through the one pointer type that GCC lets stand for any function.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(user32, name)));
}

}  // namespace

void becomePerMonitorDpiAware() {
    const auto setContext = user32Function<SetAwarenessContext>("SetProcessDpiAwarenessContext");
    if (setContext == nullptr) {
        return;
    }
    // Refused when the manifest has set the awareness already, which is as good.
    if (setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2) == FALSE) {
        setContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE);
    }
}

UINT dpiOfWindow(HWND window) {
    if (const auto getDpi = user32Function<GetWindowDpi>("GetDpiForWindow")) {
        if (const UINT dpi = getDpi(window); dpi != 0) {
            return dpi;
        }
    }
    return dpiOfScreen();
}

UINT dpiOfScreen() {
    HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr) {
        ReleaseDC(nullptr, screen);
    }
    return dpi > 0 ? static_cast<UINT>(dpi) : kLayoutDpi;
}

HFONT createStatusFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (const auto forDpi = user32Function<GetParametersForDpi>("SystemParametersInfoForDpi")) {
        if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != FALSE) {
            return CreateFontIndirectW(&metrics.lfStatusFont);
        }
    }
    // Before Windows 10 the metrics are the screen's: scaled from its DPI.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0) == FALSE) {
        return nullptr;
    }
    metrics.lfStatusFont.lfHeight = MulDiv(metrics.lfStatusFont.lfHeight, static_cast<int>(dpi),
                                           static_cast<int>(dpiOfScreen()));
    return CreateFontIndirectW(&metrics.lfStatusFont);
}

}  // namespace orvanta
