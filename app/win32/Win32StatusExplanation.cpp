// The status bar's explanation (its first part's tooltip and accessible description) and the
// announcements held while a dialog gives the focus back.
#include <initguid.h>

#include <objbase.h>
#include <oleacc.h>

#include "app/win32/Win32MainWindow.h"
#include "files/Utf8Paths.h"

namespace orvanta {

namespace {

// The tool of the status bar's first part.
constexpr UINT_PTR kStatusTipId = 1;
// Where a long explanation wraps in the tooltip.
constexpr int kStatusTipWidthPx = 400;
// How long a tooltip stays, the longest the control takes: explanations are read, not glanced at.
constexpr int kStatusTipShownMs = 32767;
constexpr UINT kHeldAnnouncementLimitMs = 3000;

// The status bar's first part, in its client coordinates.
RECT firstPart(HWND statusBar) {
    RECT part{};
    SendMessageW(statusBar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    return part;
}

// Sets or clears the status bar's accessible description, where the system keeps annotations.
void setAccessibleDescription(HWND statusBar, const std::wstring& text) {
    const HRESULT apartment = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IAccPropServices* services = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IAccPropServices, reinterpret_cast<void**>(&services)))) {
        MSAAPROPID description = PROPID_ACC_DESCRIPTION;
        if (text.empty()) {
            services->ClearHwndProps(statusBar, OBJID_CLIENT, CHILDID_SELF, &description, 1);
        } else {
            services->SetHwndPropStr(statusBar, OBJID_CLIENT, CHILDID_SELF, description,
                                     text.c_str());
        }
        services->Release();
    }
    if (SUCCEEDED(apartment)) {
        CoUninitialize();
    }
}

}  // namespace

void Win32MainWindow::createStatusTip() {
    statusTip_ =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    if (statusTip_ == nullptr || statusBar_ == nullptr) {
        return;
    }
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = statusBar_;
    tool.uId = kStatusTipId;
    tool.rect = firstPart(statusBar_);
    tool.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(statusTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageW(statusTip_, TTM_SETMAXTIPWIDTH, 0, kStatusTipWidthPx);
    SendMessageW(statusTip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, kStatusTipShownMs);
    // Without a text the tooltip stays hidden.
    SendMessageW(statusTip_, TTM_ACTIVATE, FALSE, 0);
}

void Win32MainWindow::applyStatusExplanation(const std::string& text) {
    onWindowThread([this, &text] {
        std::wstring explanation = pathFromUtf8(text).wstring();
        if (explanation == explanation_) {
            return;
        }
        explanation_ = std::move(explanation);
        if (statusTip_ != nullptr) {
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            tool.hwnd = statusBar_;
            tool.uId = kStatusTipId;
            tool.lpszText = const_cast<wchar_t*>(explanation_.c_str());
            SendMessageW(statusTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
            SendMessageW(statusTip_, TTM_ACTIVATE, explanation_.empty() ? FALSE : TRUE, 0);
        }
        if (statusBar_ != nullptr) {
            setAccessibleDescription(statusBar_, explanation_);
        }
    });
}

void Win32MainWindow::announceStatus(bool hasText) {
    if (holdingAnnouncements_) {
        announcementHeld_ = true;
        heldHasText_ = hasText;
        return;
    }
    // The status bar's name is its first part's text. Its change, and a live region's change
    // for a text to speak, have screen readers read each new status.
    NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, statusBar_, OBJID_CLIENT, CHILDID_SELF);
    if (hasText) {
        NotifyWinEvent(EVENT_OBJECT_LIVEREGIONCHANGED, statusBar_, OBJID_CLIENT, CHILDID_SELF);
    }
}

void Win32MainWindow::holdAnnouncementsUntilActive() {
    if (GetForegroundWindow() == window_) {
        return;
    }
    holdingAnnouncements_ = true;
    SetTimer(window_, kHeldAnnouncementTimer, kHeldAnnouncementLimitMs, nullptr);
}

void Win32MainWindow::releaseHeldAnnouncements() {
    if (!holdingAnnouncements_) {
        return;
    }
    KillTimer(window_, kHeldAnnouncementTimer);
    holdingAnnouncements_ = false;
    if (announcementHeld_) {
        announcementHeld_ = false;
        announceStatus(heldHasText_);
    }
}

}  // namespace orvanta
